#pragma once
// `CStreamPlayer`: the streamed music of channel 33. Two decks, each a 12-second looping buffer
// of the output's mixer split into four quarters; a refill thread fills the quarter behind the
// play position each time the position passes the end of a quarter, reading the music file (Ogg
// Vorbis or PCM WAVE, an entry of the music data set) a quarter at a time through a handle of its
// own, never whole. A fade thread steps fade-ins, fade-outs and the cross-fade between the decks
// every 40 ms of the sound clock through `StreamFadeTable`. Opening prepares the idle deck while
// the old music plays on; playing swaps the decks.
//
// The user-interface thread calls every public operation. The decks' sources are guarded by one
// recursive lock (held by Open, CloseDeck and the fills); the fade state, the volumes and the deck
// indexes by a second lock that is never held while the first is taken.

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_format.h"
#include "platform/files.h"
#include "platform/system.h"

namespace plat {
class AudioOutput;
class SoundBuffer;
}  // namespace plat

enum StreamFadeState : uint8_t { StreamFadeNone = 0, StreamFadeIn = 1, StreamFadeOut = 2 };

// What the open callback is asked for: a name (empty for none) and, when it answers, a handle of
// the player's own with the entry's start and end offsets in the file.
struct StreamSource {
  std::string name;
  plat::FileHandle handle;
  uint64_t start = 0;
  uint64_t end = 0;
};

struct StreamSection {
  plat::FileHandle handle;
  uint64_t start = 0;
  uint64_t end = 0;
  uint64_t position = 0;
  OggVorbis_File vf{};
  bool vfOpen = false;
};

struct StreamDeck {
  std::shared_ptr<plat::SoundBuffer> buffer;
  plat::PcmFormat format;
  StreamSection sections[2];  // 0 the intro, 1 the loop body
  uint32_t size = 0;
  uint32_t quarter = 0;
  uint8_t currentSection = 1;
  uint8_t ogg = 0;
  int32_t attenuation = 0;
  int32_t fadeReference = 0;
  uint8_t loop = 0;
  uint8_t ended = 0;
};

class CStreamPlayer {
 public:
  using OpenCallback = std::function<bool(StreamSource& intro, StreamSource& loop)>;
  using CloseCallback = std::function<void(plat::FileHandle& intro, plat::FileHandle& loop)>;
  static constexpr uint32_t kFadeStepMs = 40;
  static constexpr uint32_t kNoTimeout = 0xFFFFFFFFu;

  CStreamPlayer();
  virtual ~CStreamPlayer();
  CStreamPlayer(const CStreamPlayer&) = delete;
  CStreamPlayer& operator=(const CStreamPlayer&) = delete;

  bool Start(plat::AudioOutput* output, uint32_t rate, uint16_t channels, uint16_t bits, OpenCallback open,
             CloseCallback close, bool stickyFocus);
  void Shutdown();

  // Prepares the idle deck (intro may be null or empty).
  bool Open(const char* intro, const char* loop);
  void Play(int32_t fadeInMs, bool loop);
  void Stop(int32_t fadeOutMs);
  void Mute(bool on);
  bool IsPlaying() const;
  void SetDeckVolume(int deck, int32_t attenuation);
  void CloseDeck(int deck, bool stop);

  int32_t BaseAttenuation() const;
  void SetBaseAttenuation(int32_t attenuation);
  StreamFadeState FadeState() const;
  int CurrentDeck() const;
  // Open prepared the idle deck since the last Play.
  bool Prepared() const;
  // The attenuation a deck was last given, and whether it has sources (tests).
  int32_t DeckAttenuation(int deck) const;
  bool DeckOpen(int deck) const;

 private:
  struct FadeAction {
    int deck = -1;
    bool close = false;
    int32_t volume = 0;
  };
  bool CreateDeckBuffer(const plat::PcmFormat& format, int deck);
  bool OpenOggSection(StreamSection& section, plat::PcmFormat& format);
  bool OpenWavSection(StreamSection& section, plat::PcmFormat& format);
  // Fill n bytes of a deck's next music; false once the music has ended (the rest silence).
  // `produced` gets the bytes of music written before the end.
  bool FillPcm(int deck, uint8_t* destination, uint32_t n, uint32_t& produced);
  bool FillOgg(int deck, uint8_t* destination, uint32_t n, uint32_t& produced);
  bool Fill(int deck, uint32_t offset, uint32_t n);
  // One step of a fade-out of a deck; the next wait. Caller holds stateMutex_.
  uint32_t FadeStep(int deck, std::vector<FadeAction>& actions);
  void RefillThread();
  void FadeThread();
  std::shared_ptr<plat::SoundBuffer> Buffer(int deck) const;
  void CloseSections(StreamDeck& d);

  plat::AudioOutput* output_ = nullptr;
  StreamDeck decks_[2];
  int32_t baseAttenuation_ = 0;
  plat::Thread refillThread_;
  std::unique_ptr<plat::Event> events_[8];  // manual reset: deck x 4 + quarter
  plat::Thread fadeThread_;
  plat::Event wake_{true};
  plat::Event refillStarted_{true};
  plat::Event fadeStarted_{true};
  uint32_t lastStep_ = 0;
  uint32_t duration_ = 0;
  uint32_t elapsed_ = 0;
  mutable std::recursive_mutex sections_;  // the decks' sources
  mutable std::mutex stateMutex_;          // fades, volumes, deck indexes
  StreamFadeState fadeState_ = StreamFadeNone;
  uint8_t currentDeck_ = 0;
  uint8_t idleDeck_ = 1;
  uint8_t stickyFocus_ = 0;
  uint8_t crossFade_ = 0;
  uint8_t muted_ = 0;
  std::atomic<uint8_t> quit_{0};
  bool prepared_ = false;    // Open prepared the idle deck since the last Play
  bool openFailed_ = false;  // the last Open since the last Play failed
  OpenCallback open_;
  CloseCallback close_;
  std::vector<uint8_t> scratch_;
};
