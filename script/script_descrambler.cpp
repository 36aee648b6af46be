/*
 * Builds a keystream from a fixed character table and XORs it over a whole file; a separate pair
 * of routines handles the per-byte kinds. Characters count as numbers 0 to 35 by their place in
 * the alphabet, and key arithmetic runs on those numbers modulo 36. Descramble and Scramble go
 * through CheckKeyTable before DeriveKey and XorKeystream, so neither changes a byte unless the
 * table has passed.
 */
#include "script/script_descrambler.h"

#include <algorithm>
#include <array>

namespace {

// The alphabet of the keystream, in this engine's own order.
constexpr char kAlphabet[] = "O89MUIAR6NXL5TFY042PHDWV3BK7QGJZ1ESC";
static_assert(sizeof(kAlphabet) - 1 == CScriptDescrambler::kAlphabetSize);

// 2048 alphabet characters. The first 1024 are 64 rows of 16 that drive the keystream; the key
// length (two characters from position 256) and the key (from position 272) are each coded as the
// difference of two characters 1024 positions apart, so neither appears in the table whole.
constexpr char kKeyTable[] =
    "LIR3AFJTZ07F3POZGUE5LUR9CCP9N7N8T405J57DYZ6X7MRYC037NV6D2Z4D7YK4"
    "I8AVW9FLYATR74IRK1QSPQ5YSR3JRR3KO4RXEYFBAWZJNBM20T53GJE7IEYL5LSQ"
    "HVU1BSZ8MA4XJWHDCMGKRMDQ5PPD42S77BCOVXE4IDRWRXQX9C2XUZXQKNCC96FS"
    "UXTVQJ9TUSQ5DFSQF517F8HGSAPTLKTRN2JM3H8P1QSSVDKHZJWXASTIW6F2VL2G"
    "TAJQ0C583F3CUEAZS3XNWY4RFLSFZG5HC1XLWITRF2PYWEUARYTC7BIYVOR6QI5S"
    "NY2IUBMPUD9D0ML8IABILTQJGQRO2QJ5COECY0MBEBLC69HGKI5UQEGUAK2QMVJB"
    "GCB0OG9O7IT1XSLGBFP9MVWLNHN31HTWBEM4L4TTUPJGFM3TIGB4GJONCXSFL9B2"
    "SYGQNECHZN79BSJTW69FBHIZU1BEIWLXTH5XMS1SUN4EABS451FZN8N7WSFXMSNO"
    "MT6LUNHY9QF1OJC22B0TFGHHEC81LU2XLTI7M2MJU0BFKKM25YIRLQSFK8XGGED4"
    "V6ACULQ6XN1TFOFAGCBVRFQ7JFVSNIRHD6UJZI6W8ZWSC3NG8JC3FKYEOZRB71IH"
    "22Y8Z100E182LVOMVCG70SO7ER5A7WM96MGH48F85UG0FYDZEPXP1E124L7GRTCG"
    "5RNTUASJSS6986TDB9GXD2KS2G1CZEDU2BAW9CRA1IWE53O88GDOY3LJL7JFDWEA"
    "E5D5TNHTV3JAZ2XR513DZ5A3773GXW2Y4D4K9AD1O0EH9L9N79XZZ4E6NM592SY7"
    "1PFIM1UHSYZEJ74295PCCMVKKMNSDNEABU211758LZBJRTXBX8423TMSJ6XBV0T6"
    "SZPIJRA1GRXXP24HMYQGQT7MCE5PSLKLZNL1TPV3W0MPSEM5641MT8ILIGUFGDUD"
    "YKAZ9BNFUWAOQ8L4FD9Z43ZVWNN3I9QVPH7A88DKGN34LYL8KS72C3BBQH2ONA3A"
    "3QTCGFCRQ1Q3DY5ECZEPOYP68MU8WEQE4V7KWRB7T23N52FBPDDB7JYP26BA33DM"
    "Y3USKAW5KXRV4IG3F38UKHJCNOGQYZW2AQV7GCLGJVQIJUI63PI36R5ZK5SB01NB"
    "80QNCLQ9ZVUUDDZNTUZZZDENN46K62ELWYPM5STYEYP7N842NA4WUGDC6S1F8HY5"
    "JMX6RSLZLOJEUQ6FXHMV6DO9NFJ5MW1TJEKPKNHBTGZ1DKHWUC1PMQOYYW0TBD8D"
    "NW94NEOHBBJYUN8MSO4LVJSV2HBZT5GMC89UHLHH22IZ0ZP83KR7AV67OR3J78MG"
    "EJTRCD0EDNXL25LR50BTI8Z8ZJOLW03MOCRRSOFWI9W969FELY3U36EQ0Z8AOQ64"
    "RJVNHPG8PGFEVOXPFQMIDZL5IC5GDR7JSRTKP1JM7CKUUZ3R44W9QR8DQA4K7QHB"
    "HWAWO1CI46XZCVOWXWP634PPVKVUW6BTZL75J6FHDJWE1FFUHKEHKW9Q2PHP6GPQ"
    "ATIP3CYH8ENS5QAXX2CGOAP6NGPG76P0YKR045PMCSL4NL8NVWJHG7D6B8PFZYKP"
    "A22J0O1GKGKYI24F9SP6L2P85C7CN4TPYQ3GKW47OSC3BECYB1G2EVU2A37SQDSW"
    "2BQ7AQQRHZ0WH7JY2AQMRYQB582PGK1KGVQHD6Y9OHW6HL8O9FIJJ4SSMDCD3FFJ"
    "26QTSSMN1OE2D7IGB12NFRRFNDD2EOV0W0S7YST0TFUU8MABWKH1X39EEZ6L3MNP"
    "M4S8KYYATTVUEEUADL8VEMH5Q7I5JDE4GR1XNIIYX522YWKBT0NYZV9WSKKC1F8L"
    "O46VMYFLBN05W08VRHDP1PDESSR8EIF0BCZFGHTR44OMEAO8S4BTKOC90ICE3VLH"
    "D0HHJ3P5FOQY90K2KM8CCHZCOB74T7E0LSVJVMNJ0XZV04KB5ZEOJEMWDJK7U6F8"
    "6YXAD5DXUHL6VPZFJADU7G98YD426PQBSOHK5N9CA8WEIZ1FP69DUBMNT2IHOIN7"
    ;
static_assert(sizeof(kKeyTable) - 1 == CScriptDescrambler::kKeyTableSize);

// FNV-1a of the key table: the integrity check guards the table against damage, not the data.
constexpr uint32_t kKeyTableHash = 0xd34f80a4u;

// Marks a file scrambled as a whole.
constexpr std::array<uint8_t, CScriptDescrambler::kTrailerSize> kTrailer = {
    'Q', 'V', 'R', 'N', '-', 'I', 'S', 'F', '-', 'K', 'S', 'T', 'R', 'E', 'A', 'M'};

// Characters outside the alphabet keep the array's initial zero and so read like its first
// character; small letters share the number of their capitals.
constexpr std::array<int8_t, 256> MakeInverse() {
  std::array<int8_t, 256> inv{};
  for (int i = 0; i < CScriptDescrambler::kAlphabetSize; ++i) {
    unsigned char c = static_cast<unsigned char>(kAlphabet[i]);
    inv[c] = static_cast<int8_t>(i);
    if (c >= 'A' && c <= 'Z') inv[static_cast<unsigned char>(c - 'A' + 'a')] = static_cast<int8_t>(i);
  }
  return inv;
}
constexpr std::array<int8_t, 256> kInverse = MakeInverse();

// The loop leaves out the literal's closing NUL. Changing even one character of the table needs a
// new kKeyTableHash, or scrambled files are refused.
uint32_t HashTable() {
  uint32_t h = 0x811C9DC5u;
  for (int i = 0; i < CScriptDescrambler::kKeyTableSize; ++i) {
    h ^= static_cast<uint8_t>(kKeyTable[i]);
    h *= 0x01000193u;
  }
  return h;
}

// Position must be 0 to 1023 for the partner to stay in the table. A partner numbered 1 and a
// character numbered 3 give -2, which AlphabetChar wraps to 34.
char PairChar(int position) {
  return CScriptDescrambler::AlphabetChar(CScriptDescrambler::AlphabetIndex(kKeyTable[position + 1024]) -
                                          CScriptDescrambler::AlphabetIndex(kKeyTable[position]));
}

}  // namespace

const uint8_t* CScriptDescrambler::Trailer() { return kTrailer.data(); }

bool CScriptDescrambler::HasTrailer(const uint8_t* data, size_t size) {
  // Shorter data cannot carry the trailer; comparing would read before the buffer.
  if (!data || size < kTrailerSize) return false;
  return std::equal(kTrailer.begin(), kTrailer.end(), data + size - kTrailerSize);
}

char CScriptDescrambler::AlphabetChar(int position) {
  int p = position % kAlphabetSize;
  if (p < 0) p += kAlphabetSize;
  return kAlphabet[p];
}

int CScriptDescrambler::AlphabetIndex(char c) { return kInverse[static_cast<unsigned char>(c)]; }

// With a count of 0 or less the text must end in a character that is neither digit nor letter,
// since nothing else stops the loop. "10" gives 1 x 16 + 0 = 16.
uint32_t CScriptDescrambler::ParseHex(const char* text, int count) {
  if (!text) return 0;
  uint32_t value = 0;
  for (int i = 0; count <= 0 || i < count; ++i) {
    char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'Z') digit = static_cast<uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'z') digit = static_cast<uint32_t>(c - 'a' + 10);
    else break;  // also ends the whole-text form at its NUL
    value = value * 16 + digit;
  }
  return value;
}

void CScriptDescrambler::NextKeyBlock(int row, char* block, const char* source, int length) {
  // Rows repeat after 64: row 65 becomes 1 and starts at 16. The highest start is 1008, so 16
  // characters end at position 1023.
  int base = (row % 64 + 64) % 64 * 16;
  // Each result depends on the source character at the same index alone, so block and source may
  // be one array, as in XorKeystream.
  for (int i = 0; i < length && i < kMaxKeyLength; ++i)
    block[i] = AlphabetChar(AlphabetIndex(source[i]) + AlphabetIndex(kKeyTable[base + i]));
}

// The buffer needs room for 16 characters. No NUL follows the key, so the returned length alone
// marks its end.
int CScriptDescrambler::DeriveKey(char* key) {
  char lengthText[3] = {PairChar(256), PairChar(257), 0};
  uint32_t length = ParseHex(lengthText, 2);
  // A length outside 1..16 would make the keystream never wrap its block.
  if (length < 1 || length > static_cast<uint32_t>(kMaxKeyLength)) return 0;
  for (uint32_t j = 0; j < length; ++j) key[j] = PairChar(272 + static_cast<int>(j));
  return static_cast<int>(length);
}

bool CScriptDescrambler::CheckKeyTable() {
  if (checked_) return true;
  if (HashTable() != kKeyTableHash) return false;
  char key[kMaxKeyLength];
  // Deriving a trial key here means checked_ is set just for a table that gives a usable length.
  if (DeriveKey(key) == 0) return false;
  checked_ = true;
  return true;
}

// The stream starts anew on each call and does not depend on the data, so a second run with the
// same key over the same range restores it.
void CScriptDescrambler::XorKeystream(uint8_t* data, size_t n, const char* key, int length) const {
  if (!data || !key || length < 1 || length > kMaxKeyLength) return;
  char block[kMaxKeyLength];
  NextKeyBlock(0, block, key, length);
  int r = 0;
  int j = 0;
  for (size_t k = 0; k < n; ++k) {
    data[k] ^= static_cast<uint8_t>(block[j]);
    // The next block is the used-up one plus the next table row, so additions pile up. With a
    // length of 5, bytes 0 to 4 use the key plus row 0, and bytes 5 to 9 add row 1 to that.
    if (++j == length) {
      ++r;
      NextKeyBlock(r, block, block, length);
      j = 0;
    }
  }
}

// Plain data passes without the table check. As the trailer stays, a second call on the same
// buffer would scramble the body again, so callers run this once and cut off the last 16 bytes
// themselves.
bool CScriptDescrambler::Descramble(uint8_t* data, size_t size) {
  if (!HasTrailer(data, size)) return true;
  if (!CheckKeyTable()) return false;
  char key[kMaxKeyLength];
  int length = DeriveKey(key);
  if (length == 0) return false;
  XorKeystream(data, size - kTrailerSize, key, length);
  return true;
}

// Both failures come before the first write. An empty buffer becomes the bare trailer, which
// Descramble accepts.
bool CScriptDescrambler::Scramble(std::vector<uint8_t>& data) {
  if (!CheckKeyTable()) return false;
  char key[kMaxKeyLength];
  int length = DeriveKey(key);
  if (length == 0) return false;
  XorKeystream(data.data(), data.size(), key, length);
  data.insert(data.end(), Trailer(), Trailer() + kTrailerSize);
  return true;
}

bool CScriptDescrambler::UnapplyKind(uint16_t kind, uint8_t key, uint8_t* data, size_t n) {
  switch (static_cast<ScriptKind>(kind)) {
    case ScriptKind::Xor:
      for (size_t i = 0; i < n; ++i) data[i] ^= key;
      return true;
    case ScriptKind::Rotate:
      // The cast drops what the wider int holds above bit 7: 0x05 gives 0x01 | 0x40 = 0x41.
      for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>((data[i] >> 2) | (data[i] << 6));
      return true;
    case ScriptKind::Invert:
      for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(~data[i]);
      return true;
    default:
      return false;
  }
}

bool CScriptDescrambler::ApplyKind(uint16_t kind, uint8_t key, uint8_t* data, size_t n) {
  // Rotation is the one kind whose reverse differs: 0x41 goes back to 0x05 here.
  if (static_cast<ScriptKind>(kind) == ScriptKind::Rotate) {
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>((data[i] << 2) | (data[i] >> 6));
    return true;
  }
  // XOR and inversion are their own inverses.
  return UnapplyKind(kind, key, data, n);
}

CScriptDescrambler& TheScriptDescrambler() {
  static CScriptDescrambler descrambler;
  return descrambler;
}

int DescrambleScript(const char* /*name*/, uint8_t* data, size_t size) {
  return TheScriptDescrambler().Descramble(data, size) ? 1 : 0;
}
