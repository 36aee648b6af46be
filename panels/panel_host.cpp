/*
 * Supplies the base host's fallback answers: default-constructed settings, a font record set to
 * Shift-JIS, and a message box that reports OK without showing anything.
 */
#include "panels/panel_host.h"

#include "core/message_box.h"

PanelHost::PanelHost() : settings_(std::make_unique<GameSettings>()) {
  font_.CharSet = plat::kCharSetShiftJis;
}

PanelHost::~PanelHost() = default;

const GameSettings& PanelHost::Settings() { return *settings_; }

const FontRecord& PanelHost::LanguageFont() { return font_; }

std::unique_ptr<plat::Font> PanelHost::CreateFont(const plat::FontSpec& spec) {
  return plat::Font::Create(spec);
}

int32_t PanelHost::DecodeValue(uint32_t raw) {
  // Without an interpreter an operand is its immediate: the low 30 bits, sign-extended.
  const uint32_t low = raw & 0x3FFFFFFFu;
  // 0x3FFFFFFF has bit 29 set and gives -1; 0x1FFFFFFF stays 536870911.
  return static_cast<int32_t>((low & 0x20000000u) ? (low | 0xC0000000u) : low);
}

int PanelHost::ShowMessageBox(const std::string&, unsigned) { return msgbox::ResultOk; }
