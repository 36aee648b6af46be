#pragma once
// The two scrambling layers of scenario files, shared by the engine and the scenario assembler:
// the per-byte transform chosen by the header's kind tag, and the optional whole-file keystream
// marked by a 16-byte trailer. The tables behind the keystream are this engine's own; files made
// with other tables do not read. This is obfuscation of game data, not protection.

#include <cstddef>
#include <cstdint>
#include <vector>

// Kind tags (header bytes 4 and 5 read as the big-endian number byte4 x 256 + byte5).
enum class ScriptKind : uint16_t {
  Xor = 0x89CE,     // XOR with the key byte
  Rotate = 0x9597,  // stored rotated left by 2 bits; read back by rotating right
  Invert = 0x97D1,  // all bits inverted
  Debug = 0x8DF7,   // a debug-build script: refused
};

class CScriptDescrambler {
 public:
  static constexpr size_t kTrailerSize = 16;
  static constexpr int kAlphabetSize = 36;
  static constexpr int kKeyTableSize = 2048;
  static constexpr int kMaxKeyLength = 16;

  CScriptDescrambler() = default;
  virtual ~CScriptDescrambler() = default;

  // The whole-file layer. Data without the trailer is left untouched (true). With the trailer,
  // the first size - 16 bytes are unscrambled in place and the trailer stays (true); false when
  // the key table fails its integrity check (the script is refused; checked again next time).
  bool Descramble(uint8_t* data, size_t size);
  static bool HasTrailer(const uint8_t* data, size_t size);
  static const uint8_t* Trailer();  // kTrailerSize bytes

  void XorKeystream(uint8_t* data, size_t n, const char* key, int length) const;
  static void NextKeyBlock(int row, char* block, const char* source, int length);
  // Writes the key (at most kMaxKeyLength characters) and returns its length; 0 when the table
  // does not yield a usable key.
  static int DeriveKey(char* key);
  // Verifies the key table once per run; remembered after the first success.
  bool CheckKeyTable();
  static uint32_t ParseHex(const char* text, int count);
  static char AlphabetChar(int position);
  static int AlphabetIndex(char c);

  // For the assembler: XOR the whole buffer with the keystream and append the trailer.
  // False when the key table is broken (the buffer is then unchanged).
  bool Scramble(std::vector<uint8_t>& data);

  // Per-byte transforms over [data, data + n): Unapply turns stored bytes into plain ones,
  // Apply the reverse. False (nothing changed) for the debug kind and unknown tags.
  static bool UnapplyKind(uint16_t kind, uint8_t key, uint8_t* data, size_t n);
  static bool ApplyKind(uint16_t kind, uint8_t key, uint8_t* data, size_t n);

 private:
  bool checked_ = false;
};

// The one descrambler of the program (built on first use).
CScriptDescrambler& TheScriptDescrambler();

// True (1) when the data may be used: unscrambled in place, or not scrambled as a whole; the name
// is not used.
int DescrambleScript(const char* name, uint8_t* data, size_t size);
