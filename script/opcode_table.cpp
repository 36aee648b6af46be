/*
 * Turns a compact text table of scenario instructions into lookup structures, and reads
 * instruction heads. On first use TheTable builds a single Table: each row of kRawTable goes
 * through ParseOperands and lands in the slot of its opcode byte. FindOpcode, FindOpcodeByMnemonic
 * and AllOpcodes give out pointers into that one object, which does not change afterwards.
 * Operands that depend on bytes inside an instruction are not settled by the table: TypeValueCount
 * and SubCommandOperands supply them once the caller has read the type or the subcommand.
 * DecodeInstructionHead uses none of this and works on the raw code bytes alone.
 */
#include "script/opcode_table.h"
#include "platform/files.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// The views point at string literals, which live as long as the program, so names and roles cut
// from them stay valid in the OpcodeInfo built later.
struct RawOpcode {
  uint8_t opcode;
  std::string_view name;
  // Operands in a compact notation: b w d v n13 n28 cN t(tail) L(label) LL(label list)
  // lN(line list) calc cond n28xN(more names) tv(type values) sub; "kind*N" repeats, ":role"
  // names the operand.
  std::string_view operands;
};

// A new row needs an opcode that no other row has, a name with the two-letter "Op" prefix that
// Table cuts off, and a higher kHandledOpcodeCount. The rows ascend, but the lookups do not rely
// on it. Operands expand in place: "b:window b*18:colour" becomes 19 Byte specs, the first with
// the role "window" and the other 18 with "colour".
constexpr RawOpcode kRawTable[] = {
    {0, "OpEndGame", ""},
    {1, "OpJumpScript", "n13:script"},
    {2, "OpCallScript", "n13:script"},
    {3, "OpReturnScript", ""},
    {4, "OpGoto", "L:label"},
    {5, "OpGosub", "L:label"},
    {6, "OpReturn", ""},
    {7, "OpSwitchGoto", "v:index LL:labels"},
    {8, "OpSwitchGosub", "v:index LL:labels"},
    {9, "OpRunProgram", "n13:program"},
    {10, "OpShellOpen", "c255:document"},
    {16, "OpSetFloatingWindow", "b:window v:x v:y v:width v:height b:flags"},
    {17, "OpLoadFloatingSkin", "b:window b:mode n13:picture"},
    {18, "OpLoadFloatingIcons", "b:window b:mode n13:picture"},
    {19, "OpSetWindowColours", "b:window b*18:colour"},
    {20, "OpSetFloatingItem", "b:window b:item v:cell v:x v:y"},
    {21, "OpAddChoiceItem", "b:window b:index v:x v:y v:width v:height t:text"},
    {22, "OpOpenChoiceMode", "b:window v:count b:flags"},
    {23, "OpCloseChoiceMode", "b:window"},
    {24, "OpChoiceControl", "b:window w:variable b:mode"},
    {26, "OpClearChoices", ""},
    {27, "OpShuffleChoices", ""},
    {28, "OpAddLinkArea", "b:window v:x v:y v:width v:height c255:text v*6:colour"},
    {32, "OpMoveMessageWindow", "b:window v:x v:y v v b"},
    {33, "OpLoadMessageWindow", "b:window b n28:name n28x5:names"},
    {34, "OpIgnore34", "b n13"},
    {35, "OpIgnore35", "b v v b"},
    {36, "OpIgnore36", "b b"},
    {37, "OpSetWindowString", "b:window b:slot t:string"},
    {38, "OpSetTextSpeed", "b:window v:on"},
    {39, "OpSetWindowFontSize", "b:window v:size"},
    {40, "OpSetWindowFontStyle", "b:window b:bits"},
    {41, "OpOpenMessageWindow", "b:window"},
    {42, "OpCloseMessageWindow", "b:window"},
    {43, "OpShowMessage", "d:message b:window t:text"},
    {44, "OpShowVoiceOffText", "b:window t:text"},
    {45, "OpSlideWindowAway", "v:window"},
    {46, "OpSlideWindowBack", "v:window"},
    {48, "OpResizeFlags", "w:count"},
    {49, "OpSetFlag", "w:flag b:op"},
    {50, "OpSetFlagRange", "w:from w:to b:op"},
    {51, "OpJumpIfFlag", "w:flag L:label"},
    {52, "OpCopyFlags", "w:source w:destination w:count"},
    {53, "OpStoreFlagPattern", "b:index t:pattern"},
    {54, "OpJumpIfPattern", "b:index L:label"},
    {55, "OpSetEngineSwitch", "v:id v:value"},
    {56, "OpSaveFlagsPersistent", "w:from w:to"},
    {57, "OpLoadFlagsPersistent", "w:from w:to"},
    {58, "OpJumpIfEngineState", "b:kind b:value L:label"},
    {59, "OpJumpIfNotFlag", "w:flag L:label"},
    {60, "OpJumpIfPatternMode", "b:index b:mode L:label"},
    {64, "OpResizeVariables", "w:count"},
    {65, "OpSetVariable", "w:variable v:value"},
    {66, "OpIncVariable", "w:variable"},
    {67, "OpDecVariable", "w:variable"},
    {68, "OpCalcVariable", "w:variable calc:expression"},
    {69, "OpFillVariables", "w:from w:to v:value"},
    {70, "OpCopyVariables", "w:source w:destination w:count"},
    {71, "OpIfChain", "cond:conditions"},
    {72, "OpAllocPersistent", "w:flags w:variables"},
    {73, "OpSavePersistentRange", "v:offset v:start v:count b:kind"},
    {74, "OpLoadPersistentRange", "v:offset v:start v:count b:kind"},
    {75, "OpGetEngineValue", "w:variable b:kind"},
    {76, "OpSetWindowValue", "w:variable b:kind"},
    {80, "OpCreatePage", "v:page v:width v:height"},
    {81, "OpShowPage", "v:page v:x v:y"},
    {82, "OpHideDisplay", ""},
    {83, "OpClearPage", "v:page b*3:colour"},
    {84, "OpFadePage", "v:time v:page b*3:colour"},
    {85, "OpFadeScreen", "v:time b*3:colour b:music"},
    {86, "OpLoadPicture", "v:page n28:picture"},
    {87, "OpTransition", "b:type v:page v:x v:y v:width v:height v v v tv:extra"},
    {88, "OpFillRect", "v:page b*3:colour b:invert v:x v:y v:width v:height"},
    {89, "OpSetFontHeight", "v:height"},
    {90, "OpSetFontStyle", "b:bits"},
    {91, "OpDrawRichText", "v:page v:x v:y t:text"},
    {92, "OpStartAnimation", "b*5 v:level"},
    {93, "OpDrawAnimationFrame", ""},
    {94, "OpTransitionWithBgmFadeIn",
     "b:type v:page v:x v:y v:width v:height v:time v:x v:y tv:extra v:loop v:track"},
    {95, "OpTransitionWithBgmFadeOut", "b:type v:page v:x v:y v:width v:height v:time v:x v:y tv:extra"},
    {96, "OpRuleTransition", "v:type v:page v:time v:invert v:edge n13:mask"},
    {97, "OpStretchRect", "b:mode v:page v*4:rect v:page v*4:rect"},
    {98, "OpScrollView", "b:mode v:page v*4:area v*4:view v*2:start v*2:end v:time"},
    {99, "OpShake", "v:count v:x v:y v:period"},
    {100, "OpNop100", ""},
    {101, "OpLoadAnimation", "b*4 n13:animation"},
    {102, "OpNop102", ""},
    {103, "OpNop103", ""},
    {104, "OpNop104", ""},
    {105, "OpStopAnimation", ""},
    {111, "OpDrawSlotThumbnail", "v:slot v:page v:x v:y"},
    {112, "OpLoadBgm", "n13:music b:mode"},
    {113, "OpRestartBgm", "b:loop v:fade"},
    {114, "OpFadeOutBgm", "v:time"},
    {115, "OpStopBgm", ""},
    {116, "OpLoadSound", "n13:sound v:channel"},
    {117, "OpPlaySound", "v:code v:value"},
    {118, "OpReleaseSound", "v:channel"},
    {119, "OpPlayVoice", "b:nowait"},
    {120, "OpLoadVoice", "n13:voice"},
    {121, "OpFadeVoice", "v:time"},
    {122, "OpWaitVoice", ""},
    {123, "OpFadeSound", "v:channel v:time"},
    {124, "OpGetBgmState", "b:tovar w:index"},
    {125, "OpGetSoundState", "v:channel b:tovar w:index"},
    {126, "OpGetVoiceState", "b:tovar w:index"},
    {127, "OpKeepVoiceName", ""},
    {128, "OpLoadCursor", "b:slot n13:cursor"},
    {129, "OpSelectCursor", "b:cursor"},
    {130, "OpClipCursor", "v*4:rect"},
    {131, "OpSetCursorPos", "v:x v:y"},
    {132, "OpDefineHotspot", "b:slot v*4:rect b:kind w:id b*3:colour"},
    {133, "OpHotspotInput", "w:variable w:variable b:count b:flags"},
    {134, "OpIgnore134", ""},
    {135, "OpNop135", ""},
    {136, "OpSetHotspotNavigation", "b:slot v*8:neighbour"},
    {137, "OpResetHotspotFocus", "v:index"},
    {138, "OpLoadHitMap", "n28:picture v:x v:y"},
    {139, "OpFreeHitMap", ""},
    {140, "OpPaintHitMap", "v*9"},
    {141, "OpWaitClick", "b:mode v:time"},
    {142, "OpGetCursorValue", "v:variable"},
    {144, "OpCdCommand", "v v"},
    {145, "OpPlayCdTrack", "v:track b:loop v:fade"},
    {146, "OpFadeCd", "v:time"},
    {159, "OpSetScriptVolume", "b:kind v:percent"},
    {160, "OpClearBacklog", ""},
    {161, "OpIgnore161", "b*6"},
    {162, "OpIgnore162", "b*6 w b w w"},
    {163, "OpBeginMessage", "d:message"},
    {164, "OpEndMessage", ""},
    {165, "OpLoadMessageFlags", "d:count"},
    {166, "OpSetBacklogGeometry", "b w w"},
    {167, "OpGetReadState", "w:variable v:message"},
    {173, "OpSetFacePosition", "v:window v:x v:y"},
    {174, "OpSetBacklogRect", "b v*4:rect"},
    {175, "OpSetChoiceRect", "b:window v*4:rect"},
    {176, "OpIgnore176", "b b"},
    {177, "OpIgnore177", "b*4"},
    {179, "OpAskConfirm", "v:variable c255:text b:mode"},
    {180, "OpSetSampleRate", "v:rate"},
    {188, "OpReplayGraphicsLog", ""},
    {189, "OpSetWaitCursors", "v*4:cursor"},
    {190, "OpRestoreSounds", "v:fade"},
    {191, "OpNop191", ""},
    {214, "OpSetLineProgram", "b:window b:line t:program"},
    {215, "OpSetVoiceList", "v:list l13:entries"},
    {218, "OpSetVoiceGroup", "v:value"},
    {224, "OpIgnore224", "b n28"},
    {225, "OpIgnore225", "b b c64"},
    {226, "OpIgnore226", "b*3 w"},
    {227, "OpIgnore227", "b*3 w n28"},
    {228, "OpIgnore228", "b*4 n28*3 b v*3 b w w"},
    {229, "OpOpenSaveLoadScreen", "b:mode"},
    {230, "OpOpenSettingsScreen", ""},
    {231, "OpIgnore231", "b*3"},
    {232, "OpIgnore232", "b*3"},
    {233, "OpOpenTitleScreen", "v"},
    {234, "OpSetThumbnailPicture", "n28:picture"},
    {235, "OpClearThumbnailPicture", ""},
    {239, "OpSaveDataCommand", "sub:subcommand"},
    {240, "OpOpenDataSet", "b:kind n13:name"},
    {241, "OpWait", "v:ms"},
    {242, "OpNop242", ""},
    {243, "OpPlayMovie", "v:x v:y v:width v:height n13:movie"},
    {244, "OpSetMenuAllowed", "b:allowed"},
    {245, "OpSetQuickKeys", "b:keys"},
    {247, "OpSetSaveTitle", "c255:title"},
    {248, "OpSetWindowFontFlag", "b:window b:bits"},
    {249, "OpSetWindowColour", "b:window b:which v:red v:green v:blue"},
    {250, "OpStartTimer", "v:base"},
    {251, "OpWaitTimer", "v:ms"},
    {252, "OpGetTimer", "w:variable"},
    {253, "OpIgnore253", "v n13 b b n13 n13"},
    {255, "OpHalt", ""},
};

// Only rows are counted here. Two rows with the same opcode would still add up, and the later one
// would replace the earlier in Table, so opcodes have to be unique.
static_assert(std::size(kRawTable) == kHandledOpcodeCount);

// Parses the compact notation; the table above is fixed, so a mistake in it is a programming
// error caught by the tests (an unknown token becomes a Tail, which the table test rejects).
std::vector<OperandSpec> ParseOperands(std::string_view text) {
  // The roles in the result are views into `text`, so the caller must pass text that outlives the
  // specs. Every call here passes a string literal or a table row made of them.
  std::vector<OperandSpec> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    // Spaces at the end of the text would otherwise produce an empty token, and with it a stray
    // Tail operand.
    if (i >= text.size()) break;
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view token = text.substr(i, end - i);
    i = end;
    std::string_view role;
    // The role is split off before the repeat count. In "b*3:colour" this leaves "b*3" and
    // "colour"; looking for the star first would cut the role away together with the count.
    if (size_t colon = token.find(':'); colon != std::string_view::npos) {
      role = token.substr(colon + 1);
      token = token.substr(0, colon);
    }
    int repeat = 1;
    if (size_t star = token.find('*'); star != std::string_view::npos) {
      // atoi needs a terminating NUL, which a view into the middle of the text does not have,
      // hence the temporary string. A count that is not a number gives 0, and the operand then
      // vanishes from the list.
      repeat = std::atoi(std::string(token.substr(star + 1)).c_str());
      token = token.substr(0, star);
    }
    // Tail is the starting kind, so a token that matches no branch below keeps it. The limit stays
    // 0 for the kinds that carry no number.
    OperandSpec desc{OperandKind::Tail, 0, role};
    auto number = [](std::string_view s) { return static_cast<uint16_t>(std::atoi(std::string(s).c_str())); };
    // The order of the tests matters for the prefix forms. "calc" and "cond" begin with "c" and
    // must be matched before the general cN branch, which would read them as a Line with limit 0.
    // Case separates "LL" from the lN form. Numbers follow the prefix: "n28x5" gives Name28List
    // with limit 5, "c255" a Line with limit 255, "l13" a LineList with limit 13.
    if (token == "b") desc.kind = OperandKind::Byte;
    else if (token == "w") desc.kind = OperandKind::Word;
    else if (token == "d") desc.kind = OperandKind::Dword;
    else if (token == "v") desc.kind = OperandKind::Value;
    else if (token == "n13") desc.kind = OperandKind::Name13;
    else if (token == "n28") desc.kind = OperandKind::Name28;
    else if (token.starts_with("n28x")) desc = {OperandKind::Name28List, number(token.substr(4)), role};
    else if (token == "t") desc.kind = OperandKind::Tail;
    else if (token == "L") desc.kind = OperandKind::Label;
    else if (token == "LL") desc.kind = OperandKind::LabelList;
    else if (token == "calc") desc.kind = OperandKind::CalcTerms;
    else if (token == "cond") desc.kind = OperandKind::Conditions;
    else if (token == "tv") desc.kind = OperandKind::TypeValues;
    else if (token == "sub") desc.kind = OperandKind::SubCommand;
    else if (token.starts_with("c")) desc = {OperandKind::Line, number(token.substr(1)), role};
    else if (token.starts_with("l")) desc = {OperandKind::LineList, number(token.substr(1)), role};
    // Repeats become separate specs with the same role, so a reader of the list needs no notion of
    // a count: "v*4:rect" is four Value operands in a row.
    for (int r = 0; r < repeat; ++r) out.push_back(desc);
  }
  return out;
}

// `all` holds pointers into this object's own byOpcode array, so a Table must stay where it was
// built: the pointers in a copy would still refer to the original.
struct Table {
  std::array<OpcodeInfo, 256> byOpcode;
  std::array<bool, 256> handled{};
  std::vector<const OpcodeInfo*> all;
  Table() {
    for (const RawOpcode& raw : kRawTable) {
      // The opcode is a byte and the array has 256 slots, so the index is in range for any row.
      OpcodeInfo& info = byOpcode[raw.opcode];
      info.opcode = raw.opcode;
      info.name = raw.name;
      // "OpSetVariable" becomes "SetVariable". The mnemonic is a view into the same literal as the
      // name, not a copy.
      info.mnemonic = raw.name.substr(2);
      info.operands = ParseOperands(raw.operands);
      handled[raw.opcode] = true;
    }
    // Walking the slots rather than the rows is what puts `all` in ascending order. The counter is
    // an int because a uint8_t would wrap to 0 after 255 and the loop would not end.
    for (int op = 0; op < 256; ++op)
      if (handled[static_cast<size_t>(op)]) all.push_back(&byOpcode[static_cast<size_t>(op)]);
  }
};

const Table& TheTable() {
  // Built in place on the first call, so code that runs during static initialization elsewhere can
  // already use the lookups. The language makes this first construction thread-safe.
  static const Table table;
  return table;
}


}  // namespace

const OpcodeInfo* FindOpcode(uint8_t opcode) {
  const Table& t = TheTable();
  // The handled flag has to be asked, since an unused slot holds a default OpcodeInfo whose opcode
  // is 0 and would pass for a nameless opcode 0.
  return t.handled[opcode] ? &t.byOpcode[opcode] : nullptr;
}

const OpcodeInfo* FindOpcodeByMnemonic(std::string_view mnemonic) {
  for (const OpcodeInfo* info : TheTable().all) {
    // Whole strings are compared, so "Return" finds opcode 6 and not ReturnScript. The scan is
    // linear over the handled opcodes, which suits occasional lookups better than one per executed
    // instruction.
    if (plat::EqualsNoCase(info->mnemonic, mnemonic) || plat::EqualsNoCase(info->name, mnemonic)) return info;
  }
  return nullptr;
}

const std::vector<const OpcodeInfo*>& AllOpcodes() { return TheTable().all; }

// The result tells a decoder how many values to take for a TypeValues operand. For opcode 94 a
// wrong count would also misplace what follows: with type 28 four extra values come before loop
// and track, with type 0 none do.
int TypeValueCount(uint8_t opcode, uint8_t type) {
  if (opcode == OpTransition) {
    if (type >= 15 && type <= 18) return 2;
    // Types 20 and 21 take an extra value for opcode 87 alone; opcodes 94 and 95 give 0 for them
    // below, so the two lists cannot be merged.
    if (type == 20 || type == 21) return 1;
    if (type == 28 || type == 29) return 4;
    return 0;
  }
  if (opcode == OpTransitionWithBgmFadeIn || opcode == OpTransitionWithBgmFadeOut) {
    if (type >= 15 && type <= 18) return 2;
    if (type == 28 || type == 29) return 4;
    return 0;
  }
  return 0;
}

// Each call parses its text again and returns a new list, unlike the prebuilt table. An empty list
// means an unknown subcommand, because every known one has at least one operand.
std::vector<OperandSpec> SubCommandOperands(uint8_t sub, uint8_t kind) {
  switch (sub) {
    case 1: return ParseOperands("v:slot v:page");
    case 2: return ParseOperands("v:slot");
    case 3:
      // The caller has to look at the kind byte before asking, yet that byte is still the first
      // entry of the list and is to be consumed as an operand. Kind 1 has a source but no target,
      // kind 2 a target but no source, and kind 0 both. For the other subcommands `kind` is
      // ignored.
      switch (kind) {
        case 0: return ParseOperands("b:kind v:destination v:slot v:source v:count v:target");
        case 1: return ParseOperands("b:kind v:destination v:slot v:source v:count");
        case 2: return ParseOperands("b:kind v:destination v:slot v:count v:target");
        case 3: return ParseOperands("b:kind v:variable");
        // An unknown kind still lists its own byte, so only that byte is accounted for.
        default: return ParseOperands("b:kind");
      }
    case 4: return ParseOperands("v:slot v:year v:month v:day v:hour v:minute v:second");
    case 5: return ParseOperands("v:page v:x v:y v:slot");
    case 6: return ParseOperands("v:width v:line v:indent v:limit v:flag");
    case 7: return ParseOperands("v:screen v:mode");
    case 8: return ParseOperands("v:screen l255:pictures");
    default: return {};
  }
}

bool DecodeInstructionHead(const uint8_t* code, size_t size, size_t pos, uint8_t& opcode,
                           uint32_t& length, int& headSize) {
  // The first test keeps size - pos from wrapping when pos lies past the end. Two bytes are the
  // least that any head needs.
  if (pos >= size || size - pos < 2) return false;
  opcode = code[pos];
  uint8_t b1 = code[pos + 1];
  // Bytes 65, 5 decode as opcode 65 with length 5 and a 2-byte head.
  if (!(b1 & 0x80)) {
    length = b1;
    headSize = 2;
    return true;
  }
  // On this failure `opcode` has already been written while `length` and `headSize` have not, so
  // the outputs count only when the result is true.
  if (size - pos < 3) return false;
  // Bytes 43, 0x81, 0x04 give (1 << 8) | 4 = 260. The head size follows bit 7 and not the length:
  // 0x80, 0x05 yields length 5 with a 3-byte head, where HeadSizeFor(5) says 2. A length below the
  // head size, even 0, also comes through, so a caller that advances by it must check it first.
  length = (static_cast<uint32_t>(b1 & 0x7F) << 8) | code[pos + 2];
  headSize = 3;
  return true;
}
