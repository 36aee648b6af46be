#pragma once
// The scenario instruction set: every opcode that has a handler, with its name and its operands in
// the order they are read. The interpreter's decoder and the scenario assembler share this table,
// so the two cannot disagree on an operand.
//
// Instruction head: byte 0 the opcode; byte 1 the length L when bit 7 is clear (2-byte head);
// otherwise a 3-byte head with L = ((byte 1 & 0x7F) << 8) | byte 2. L counts the whole
// instruction, head included.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

enum ScriptOpcode : uint8_t {
  OpEndGame = 0, OpJumpScript = 1, OpCallScript = 2, OpReturnScript = 3, OpGoto = 4, OpGosub = 5,
  OpReturn = 6, OpSwitchGoto = 7, OpSwitchGosub = 8, OpRunProgram = 9, OpShellOpen = 10,
  OpSetFloatingWindow = 16, OpLoadFloatingSkin = 17, OpLoadFloatingIcons = 18,
  OpSetWindowColours = 19, OpSetFloatingItem = 20, OpAddChoiceItem = 21, OpOpenChoiceMode = 22,
  OpCloseChoiceMode = 23, OpChoiceControl = 24, OpClearChoices = 26, OpShuffleChoices = 27,
  OpAddLinkArea = 28, OpMoveMessageWindow = 32, OpLoadMessageWindow = 33, OpIgnore34 = 34,
  OpIgnore35 = 35, OpIgnore36 = 36, OpSetWindowString = 37, OpSetTextSpeed = 38,
  OpSetWindowFontSize = 39, OpSetWindowFontStyle = 40, OpOpenMessageWindow = 41,
  OpCloseMessageWindow = 42, OpShowMessage = 43, OpShowVoiceOffText = 44, OpSlideWindowAway = 45,
  OpSlideWindowBack = 46, OpResizeFlags = 48, OpSetFlag = 49, OpSetFlagRange = 50,
  OpJumpIfFlag = 51, OpCopyFlags = 52, OpStoreFlagPattern = 53, OpJumpIfPattern = 54,
  OpSetEngineSwitch = 55, OpSaveFlagsPersistent = 56, OpLoadFlagsPersistent = 57,
  OpJumpIfEngineState = 58, OpJumpIfNotFlag = 59, OpJumpIfPatternMode = 60,
  OpResizeVariables = 64, OpSetVariable = 65, OpIncVariable = 66, OpDecVariable = 67,
  OpCalcVariable = 68, OpFillVariables = 69, OpCopyVariables = 70, OpIfChain = 71,
  OpAllocPersistent = 72, OpSavePersistentRange = 73, OpLoadPersistentRange = 74,
  OpGetEngineValue = 75, OpSetWindowValue = 76, OpCreatePage = 80, OpShowPage = 81,
  OpHideDisplay = 82, OpClearPage = 83, OpFadePage = 84, OpFadeScreen = 85, OpLoadPicture = 86,
  OpTransition = 87, OpFillRect = 88, OpSetFontHeight = 89, OpSetFontStyle = 90,
  OpDrawRichText = 91, OpStartAnimation = 92, OpDrawAnimationFrame = 93,
  OpTransitionWithBgmFadeIn = 94, OpTransitionWithBgmFadeOut = 95, OpRuleTransition = 96,
  OpStretchRect = 97, OpScrollView = 98, OpShake = 99, OpNop100 = 100, OpLoadAnimation = 101,
  OpNop102 = 102, OpNop103 = 103, OpNop104 = 104, OpStopAnimation = 105,
  OpDrawSlotThumbnail = 111, OpLoadBgm = 112, OpRestartBgm = 113, OpFadeOutBgm = 114,
  OpStopBgm = 115, OpLoadSound = 116, OpPlaySound = 117, OpReleaseSound = 118, OpPlayVoice = 119,
  OpLoadVoice = 120, OpFadeVoice = 121, OpWaitVoice = 122, OpFadeSound = 123,
  OpGetBgmState = 124, OpGetSoundState = 125, OpGetVoiceState = 126, OpKeepVoiceName = 127,
  OpLoadCursor = 128, OpSelectCursor = 129, OpClipCursor = 130, OpSetCursorPos = 131,
  OpDefineHotspot = 132, OpHotspotInput = 133, OpIgnore134 = 134, OpNop135 = 135,
  OpSetHotspotNavigation = 136, OpResetHotspotFocus = 137, OpLoadHitMap = 138,
  OpFreeHitMap = 139, OpPaintHitMap = 140, OpWaitClick = 141, OpGetCursorValue = 142,
  OpCdCommand = 144, OpPlayCdTrack = 145, OpFadeCd = 146, OpSetScriptVolume = 159,
  OpClearBacklog = 160, OpIgnore161 = 161, OpIgnore162 = 162, OpBeginMessage = 163,
  OpEndMessage = 164, OpLoadMessageFlags = 165, OpSetBacklogGeometry = 166, OpGetReadState = 167,
  OpSetFacePosition = 173, OpSetBacklogRect = 174, OpSetChoiceRect = 175, OpIgnore176 = 176,
  OpIgnore177 = 177, OpAskConfirm = 179, OpSetSampleRate = 180, OpReplayGraphicsLog = 188,
  OpSetWaitCursors = 189, OpRestoreSounds = 190, OpNop191 = 191, OpSetLineProgram = 214,
  OpSetVoiceList = 215, OpSetVoiceGroup = 218, OpIgnore224 = 224, OpIgnore225 = 225,
  OpIgnore226 = 226, OpIgnore227 = 227, OpIgnore228 = 228, OpOpenSaveLoadScreen = 229,
  OpOpenSettingsScreen = 230, OpIgnore231 = 231, OpIgnore232 = 232, OpOpenTitleScreen = 233,
  OpSetThumbnailPicture = 234, OpClearThumbnailPicture = 235, OpSaveDataCommand = 239,
  OpOpenDataSet = 240, OpWait = 241, OpNop242 = 242, OpPlayMovie = 243, OpSetMenuAllowed = 244,
  OpSetQuickKeys = 245, OpSetSaveTitle = 247, OpSetWindowFontFlag = 248, OpSetWindowColour = 249,
  OpStartTimer = 250, OpWaitTimer = 251, OpGetTimer = 252, OpIgnore253 = 253, OpHalt = 255,
};

enum class OperandKind : uint8_t {
  Byte,        // b: u8
  Word,        // w: u16
  Dword,       // d: u32, raw
  Value,       // v: a value operand (u32)
  Name13,      // name13: bytes up to and including a NUL, at most 13
  Name28,      // name28: the same, at most 28
  Line,        // cN: a text ended by NUL or CR, at most `limit` bytes, then one byte more
  Tail,        // the bytes up to the end of the instruction
  Label,       // w: a label number
  // Compound forms, each the last operand but one of the few opcodes that have them:
  LabelList,   // b count, then count x w label
  LineList,    // w count, then count x text of at most `limit` bytes ended by NUL or CR
  CalcTerms,   // pairs (b operator 0..4, v) ended by an operator byte above 4
  Conditions,  // (v left, b relation, v right, b next)...; next 0: w label, 1: w variable and v
               // value, 255: end, other: another condition follows
  Name28List,  // up to `limit` more name28 names, while inside the instruction
  TypeValues,  // as many v as the type byte (the first operand) asks for: TypeValueCount
  SubCommand,  // b subcommand, then its operands: SubCommandOperands
};

struct OperandSpec {
  OperandKind kind;
  uint16_t limit = 0;     // N of cN and LineList; the maximum count of Name28List
  std::string_view role;  // what the operand means, for listings and error messages
};

struct OpcodeInfo {
  uint8_t opcode = 0;
  std::string_view name;      // "OpSetVariable"
  std::string_view mnemonic;  // "SetVariable": the name without "Op"
  std::vector<OperandSpec> operands;
};

inline constexpr int kHandledOpcodeCount = 175;

// Null for the 81 opcode values that have no handler (they complete at once with no effect).
const OpcodeInfo* FindOpcode(uint8_t opcode);
inline bool OpcodeHasHandler(uint8_t opcode) { return FindOpcode(opcode) != nullptr; }
// By mnemonic, without regard to ASCII case, with or without the "Op" prefix.
const OpcodeInfo* FindOpcodeByMnemonic(std::string_view mnemonic);
// Every handled opcode in ascending order.
const std::vector<const OpcodeInfo*>& AllOpcodes();

// The number of extra v operands that a transition type asks for (opcodes 87, 94, 95; 0 for any
// other opcode).
int TypeValueCount(uint8_t opcode, uint8_t type);
// The operands that follow subcommand `sub` of opcode 239 (after the b subcommand itself). For
// subcommand 3 they begin with its b kind; `kind` then selects the rest.
std::vector<OperandSpec> SubCommandOperands(uint8_t sub, uint8_t kind);

// Instruction heads.
inline constexpr uint32_t kMaxInstructionLength = 0x7FFF;
// The head size the interpreter expects for an instruction of total length L: 2 below 128.
inline constexpr int HeadSizeFor(uint32_t length) { return length < 128 ? 2 : 3; }
// Reads a head at code[pos]; false when it does not fit in `size` bytes. The length is not
// checked against the code here.
bool DecodeInstructionHead(const uint8_t* code, size_t size, size_t pos, uint8_t& opcode,
                           uint32_t& length, int& headSize);
