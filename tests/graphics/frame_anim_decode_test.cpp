// The frame decoders: counts, runs, key frames and copy / skip delta frames, on hand-made bytes,
// and streams that are cut short or count past the frame.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/frame_anim_player.h"

namespace {

constexpr uint32_t kUntouched = 0xA5A5A5A5;

// A frame buffer of w x h pixel words with guard words after it.
struct Pixels {
  int32_t w, h;
  std::vector<uint32_t> words;
  Pixels(int32_t width, int32_t height, uint32_t fill = kUntouched)
      : w(width), h(height), words(static_cast<size_t>(width) * height + 8, fill) {}
  uint8_t* data() { return reinterpret_cast<uint8_t*>(words.data()); }
  uint32_t at(size_t i) const { return words[i]; }
  size_t count() const { return static_cast<size_t>(w) * h; }
  // The guard words after the frame are never written.
  bool GuardIntact() const {
    for (size_t i = count(); i < words.size(); ++i) {
      if (words[i] != kUntouched) return false;
    }
    return true;
  }
};

uint32_t Px(uint8_t b, uint8_t g, uint8_t r) { return b | (g << 8) | (r << 16); }

void Key(Pixels& p, const std::vector<uint8_t>& bytes) {
  CFrameAnimPlayer::DecodeKeyFrame(p.data(), bytes.data(), bytes.size(), p.w, p.h);
}

void Delta(Pixels& p, const std::vector<uint8_t>& bytes) {
  CFrameAnimPlayer::DecodeDeltaFrame(p.data(), bytes.data(), bytes.size(), p.w, p.h);
}

// Expected pixels as (value, repeat) pairs, the rest of the frame untouched.
std::vector<uint32_t> Expand(const std::vector<std::pair<uint32_t, size_t>>& runs, size_t total) {
  std::vector<uint32_t> out;
  for (const auto& [v, n] : runs) out.insert(out.end(), n, v);
  out.resize(total, kUntouched);
  return out;
}

void ExpectFrame(const Pixels& p, const std::vector<uint32_t>& want) {
  ASSERT_EQ(want.size(), p.count());
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(p.at(i), want[i]) << "pixel " << i;
  }
  EXPECT_TRUE(p.GuardIntact());
}

const uint32_t A = Px(10, 20, 30);
const uint32_t B = Px(1, 2, 3);

struct KeyCase {
  const char* what;
  std::vector<uint8_t> bytes;
  std::vector<std::pair<uint32_t, size_t>> want;
};

TEST(FrameDecode, KeyFramePixelStreams) {
  const std::vector<KeyCase> cases = {
      {"a pair and a count of 5 make a run of five", {10, 20, 30, 10, 20, 30, 5, 1, 2, 3}, {{A, 5}, {B, 1}}},
      {"counts 0, 1 and 2 add nothing", {10, 20, 30, 10, 20, 30, 0, 1, 2, 3, 1, 2, 3, 1, 10, 20, 30, 10, 20, 30, 2},
       {{A, 2}, {B, 2}, {A, 2}}},
      {"0x81 0x00 is 256", {10, 20, 30, 10, 20, 30, 0x81, 0x00, 1, 2, 3}, {{A, 256}, {B, 1}}},
      {"0xff 0xff announces four bytes", {10, 20, 30, 10, 20, 30, 0xff, 0xff, 0x70, 0x11, 0x01, 0x00, 1, 2, 3},
       {{A, 70000}, {B, 1}}},
      {"0xff 0xfe is the two-byte 32766", {10, 20, 30, 10, 20, 30, 0xff, 0xfe, 1, 2, 3}, {{A, 32766}, {B, 1}}},
      // A count closes its run: the same colour right after it starts a new pair.
      {"the pixel after a count is compared with nothing", {10, 20, 30, 10, 20, 30, 3, 10, 20, 30, 1, 2, 3},
       {{A, 4}, {B, 1}}},
      {"a run that passes the frame's end is cut there", {10, 20, 30, 10, 20, 30, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
       {{A, 100000}}},
      {"a stream that ends early leaves the rest", {10, 20, 30, 1, 2}, {{A, 1}}},
      {"a pair without its count ends the stream", {10, 20, 30, 10, 20, 30}, {{A, 2}}},
      {"a four-byte count cut short ends the stream", {10, 20, 30, 10, 20, 30, 0xff, 0xff, 1, 0}, {{A, 2}}},
      {"empty", {}, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels p(400, 250);
    Key(p, c.bytes);
    ExpectFrame(p, Expand(c.want, p.count()));
  }
}

TEST(FrameDecode, KeyFrameFillsExactlyTheFrame) {
  // A longer stream than the frame stops after width x height pixels; the fourth byte is 0.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 20; ++i) {
    bytes.push_back(static_cast<uint8_t>(i));
    bytes.push_back(7);
    bytes.push_back(255);
  }
  Pixels p(3, 4);
  Key(p, bytes);
  for (size_t i = 0; i < p.count(); ++i) EXPECT_EQ(p.at(i), Px(static_cast<uint8_t>(i), 7, 255));
  EXPECT_TRUE(p.GuardIntact());
  // Frames of no size write nothing at all.
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}}) {
    Pixels q(1, 1);
    CFrameAnimPlayer::DecodeKeyFrame(q.data(), bytes.data(), bytes.size(), w, h);
    CFrameAnimPlayer::DecodeDeltaFrame(q.data(), bytes.data(), bytes.size(), w, h);
    EXPECT_EQ(q.at(0), kUntouched);
  }
}

std::vector<uint8_t> DeltaBytes(const std::vector<uint8_t>& control, const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> out;
  const uint32_t offset = static_cast<uint32_t>(4 + control.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(offset >> (8 * i)));
  out.insert(out.end(), control.begin(), control.end());
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

TEST(FrameDecode, DeltaFramesCopyAndSkip) {
  constexpr uint32_t O = kUntouched;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> want;  // the first pixels of a 10 x 1 frame; the rest untouched
  };
  // The control stream has no length of its own: its counts reach the frame's end.
  const std::vector<Case> cases = {
      {"copy, skip, copy", DeltaBytes({1, 2, 2, 5}, {1, 2, 3, 10, 20, 30, 9, 9, 9}), {B, O, O, A, Px(9, 9, 9), O}},
      // The run state carries from one copy to the next: the pair, its count and the copies owed.
      {"a run across copies", DeltaBytes({2, 3, 2, 3}, {10, 20, 30, 10, 20, 30, 4, 1, 2, 3}), {A, A, O, O, O, A, A, O}},
      {"a count read in the next copy", DeltaBytes({1, 1, 2, 6}, {10, 20, 30, 10, 20, 30, 3}), {A, O, A, A, O}},
      {"zero counts", DeltaBytes({0, 0, 1, 0, 1, 8}, {1, 2, 3, 10, 20, 30}), {B, A, O}},
      {"a copy past the pixel stream ends the frame", DeltaBytes({1, 1, 5, 1}, {1, 2, 3}), {B, O, O}},
      {"a pixel stream offset past the data", {0xff, 0xff, 0xff, 0x7f, 3, 1, 2}, {O, O, O}},
      {"fewer than four bytes", {4, 0, 0}, {O}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels p(10, 1);
    Delta(p, c.bytes);
    std::vector<uint32_t> want = c.want;
    want.resize(p.count(), kUntouched);
    ExpectFrame(p, want);
  }
  // Copy nothing, skip everything: the page stays as it was.
  Pixels p(800, 600);
  Delta(p, DeltaBytes({0, 0xff, 0xff, 0x00, 0x53, 0x07, 0x00}, {10, 20, 30}));
  ExpectFrame(p, std::vector<uint32_t>(p.count(), kUntouched));
}

TEST(FrameDecode, DeltaCountsPastTheFrameAreCut) {
  Pixels p(10, 10);
  // A skip of 95, then a copy of a huge run: only the last five pixels change.
  Delta(p, DeltaBytes({0, 95, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
                      {10, 20, 30, 10, 20, 30, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
  std::vector<uint32_t> want(100, kUntouched);
  for (size_t i = 95; i < 100; ++i) want[i] = A;
  ExpectFrame(p, want);
  // A skip past the end ends the frame without reading the counts after it.
  Pixels q(10, 10);
  Delta(q, DeltaBytes({0, 0x81, 0x00, 5}, {10, 20, 30}));
  ExpectFrame(q, std::vector<uint32_t>(100, kUntouched));
}

}  // namespace

namespace {

// The rules written out pixel by pixel, for comparing with the decoders on streams of every shape.
struct Reference {
  const uint8_t* p;
  const uint8_t* end;
  uint64_t owed = 0;
  uint32_t run = 0, prev = 0;
  bool hasPrev = false;
  bool Count(const uint8_t*& q, const uint8_t* e, uint32_t& out) {
    if (q == e) return false;
    uint32_t c = *q++;
    if (c >= 0x80) {
      if (q == e) return false;
      c = ((c & 0x7f) << 8) | *q++;
      if (c == 0x7fff) {
        if (e - q < 4) return false;
        c = q[0] | (q[1] << 8) | (q[2] << 16) | (static_cast<uint32_t>(q[3]) << 24);
        q += 4;
      }
    }
    out = c;
    return true;
  }
  // One pixel, or false when the stream has ended.
  bool Next(uint32_t& out) {
    if (owed) {
      --owed;
      out = run;
      return true;
    }
    if (end - p < 3) return false;
    const uint32_t v = Px(p[0], p[1], p[2]);
    p += 3;
    out = v;
    if (hasPrev && v == prev) {
      uint32_t k = 0;
      if (!Count(p, end, k)) {
        p = end;
        return true;  // the pixel stands; nothing follows
      }
      owed = k > 2 ? k - 2 : 0;
      run = v;
      hasPrev = false;
    } else {
      prev = v;
      hasPrev = true;
    }
    return true;
  }
};

void ReferenceDelta(std::vector<uint32_t>& px, const std::vector<uint8_t>& data) {
  const uint32_t off = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
  const size_t start = std::min<size_t>(off, data.size());
  Reference s{data.data() + start, data.data() + data.size()};
  const uint8_t* c = data.data() + 4;
  const uint8_t* ce = data.data() + data.size();
  size_t done = 0;
  bool copy = true;
  bool ended = false;
  while (done < px.size() && !ended) {
    uint32_t n = 0;
    if (!s.Count(c, ce, n)) break;
    for (uint64_t i = 0; i < n && done < px.size(); ++i) {
      if (copy) {
        uint32_t v;
        if (!s.Next(v)) {
          ended = true;
          break;
        }
        px[done] = v;
      }
      ++done;
    }
    copy = !copy;
  }
}

// A random pixel stream: literals, pairs with counts of every length form, repeats after
// literals, colours drawn from a few so that neighbours often match.
std::vector<uint8_t> RandomStream(uint32_t& seed, size_t tokens) {
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  std::vector<uint8_t> out;
  for (size_t t = 0; t < tokens; ++t) {
    const uint32_t r = next() >> 8;
    const uint8_t c = static_cast<uint8_t>(r % 3);
    out.insert(out.end(), {c, 7, 9});
    if ((r >> 4) % 3 == 0) {
      const uint32_t kind = (r >> 8) % 8;
      const uint32_t k = kind < 4 ? (r >> 12) % 6 : kind < 6 ? 100 + (r >> 12) % 3000 : (r >> 12) % 70000;
      if (kind == 7) {
        out.insert(out.end(), {0xff, 0xff});
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(k >> (8 * i)));
      } else if (k >= 0x80) {
        out.insert(out.end(), {static_cast<uint8_t>(0x80 | (k >> 8)), static_cast<uint8_t>(k)});
      } else {
        out.push_back(static_cast<uint8_t>(k));
      }
    }
  }
  return out;
}

TEST(FrameDecode, AgreesWithThePixelByPixelRulesOnRandomStreams) {
  uint32_t seed = 7;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const bool delta = round % 2 == 1;
    const int32_t w = 1 + static_cast<int32_t>((seed >> 7) % 900), h = 1 + static_cast<int32_t>((seed >> 3) % 40);
    std::vector<uint8_t> data;
    if (delta) {
      std::vector<uint8_t> control;
      auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
      for (int i = 0; i < 200; ++i) {
        const uint32_t k = (next() >> 8) % ((i % 2) ? 40 : 600);
        if (k >= 0x80) {
          control.insert(control.end(), {static_cast<uint8_t>(0x80 | (k >> 8)), static_cast<uint8_t>(k)});
        } else {
          control.push_back(static_cast<uint8_t>(k));
        }
      }
      data = DeltaBytes(control, RandomStream(seed, 2000 + round * 20));
    } else {
      data = RandomStream(seed, 1000 + round * 30);
    }
    // Cut some streams short at any byte.
    if (round % 5 == 0) data.resize(data.size() * (seed % 100) / 100);
    if (data.size() < 4) continue;
    Pixels p(w, h);
    std::vector<uint32_t> want(p.count(), kUntouched);
    if (delta) {
      Delta(p, data);
      ReferenceDelta(want, data);
    } else {
      Key(p, data);
      Reference r{data.data(), data.data() + data.size()};
      for (size_t i = 0; i < want.size(); ++i) {
        if (!r.Next(want[i])) break;
      }
    }
    ExpectFrame(p, want);
  }
}

}  // namespace
