#pragma once
// A second of silence played in a loop from start-up to shutdown, so that the output never
// stands still between sounds.

#include <cstdint>
#include <memory>

namespace plat {
class AudioOutput;
class SoundBuffer;
}  // namespace plat

class CKeepAliveBuffer {
 public:
  CKeepAliveBuffer() = default;
  virtual ~CKeepAliveBuffer();
  CKeepAliveBuffer(const CKeepAliveBuffer&) = delete;
  CKeepAliveBuffer& operator=(const CKeepAliveBuffer&) = delete;

  bool Create(plat::AudioOutput* output, uint32_t rate, uint16_t channels, uint16_t bits, uint32_t ms);
  bool IsPlaying() const;

 private:
  void Release();
  std::shared_ptr<plat::SoundBuffer> buffer_;
  plat::AudioOutput* output_ = nullptr;
  uint32_t rate_ = 0;
  uint16_t channels_ = 0;
  uint16_t bits_ = 0;
  uint32_t ms_ = 0;
};
