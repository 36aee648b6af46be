/*
 * Keeps a looping buffer of silence playing on an output until it is released or the object goes
 * away. Create drops any earlier buffer first, then leaves either a new one playing or none.
 */
#include "sound/keep_alive_buffer.h"

#include "platform/audio_output.h"

CKeepAliveBuffer::~CKeepAliveBuffer() { Release(); }

void CKeepAliveBuffer::Release() {
  if (buffer_) buffer_->Stop();
  buffer_.reset();
}

bool CKeepAliveBuffer::Create(plat::AudioOutput* output, uint32_t rate, uint16_t channels, uint16_t bits,
                              uint32_t ms) {
  Release();
  if (!output) return false;
  output_ = output;
  rate_ = rate;
  channels_ = channels;
  bits_ = bits;
  ms_ = ms;
  const plat::PcmFormat format = plat::PcmFormat::Make(channels, rate, bits);
  // Half a second of 16-bit stereo at 44100 is 44100 * 4 * 500 / 1000 = 88200 bytes.
  const uint64_t bytes = static_cast<uint64_t>(rate) * format.blockAlign * ms / 1000;
  if (bytes == 0 || bytes > 0x0FFFFFFF) return false;
  // Silence plays on when the game is in the background, like the music.
  buffer_ = output->Mixer().CreateBuffer(format, static_cast<uint32_t>(bytes), plat::SoundFocus::Sticky);
  // Silence is not always zero: 8-bit PCM rests at 128.
  if (!buffer_ || !buffer_->Fill(0, buffer_->Size(), buffer_->SilenceByte())) {
    Release();
    return false;
  }
  buffer_->SetCurrentPosition(0);
  buffer_->Play(true);
  return true;
}

bool CKeepAliveBuffer::IsPlaying() const { return buffer_ && (buffer_->Status() & plat::kSoundPlaying) != 0; }
