/*
 * Gives a host without a main window simple fallbacks: message boxes go to stderr, the time comes
 * from the system clock, and thumbnails, programs and documents are declined.
 */
#include "script/script_host.h"

#include <cstdio>
#include <ctime>

#include "core/game_settings.h"
#include "core/message_box.h"

std::string ScriptHost::ScriptSetBase() {
  const GameSettings& s = Settings();
  // No separator is added, so SaveDir must bring its own.
  return s.SaveDir + (s.ScriptSetName.empty() ? std::string("CHT") : s.ScriptSetName);
}

int ScriptHost::ShowMessageBox(const std::string& text, unsigned flags) {
  std::fprintf(stderr, "quorvane: %s\n", text.c_str());
  // The low four bits select the button set; yes-or-no questions are answered Yes, so no one has
  // to be there to reply.
  return (flags & 0x0F) == msgbox::YesNo ? msgbox::ResultYes : msgbox::ResultOk;
}

bool ScriptHost::MakeThumbnail(uint8_t*, int32_t) { return false; }

SaveTime ScriptHost::LocalTime() {
  SaveTime t;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (!localtime_r(&now, &tm)) return t;
  // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  t.year = static_cast<uint16_t>(tm.tm_year + 1900);
  t.month = static_cast<uint16_t>(tm.tm_mon + 1);
  t.dayOfWeek = static_cast<uint16_t>(tm.tm_wday);
  t.day = static_cast<uint16_t>(tm.tm_mday);
  t.hour = static_cast<uint16_t>(tm.tm_hour);
  t.minute = static_cast<uint16_t>(tm.tm_min);
  t.second = static_cast<uint16_t>(tm.tm_sec);
  return t;
}

// Windows programs cannot run here; a host that can start native ones overrides this.
bool ScriptHost::RunProgram(const std::string&, const std::string&, uint32_t&) { return false; }

bool ScriptHost::OpenDocument(const std::string&) { return false; }

StandaloneScriptHost::StandaloneScriptHost() : settings_(new GameSettings()) {}
// The delete stands here because the header merely declares GameSettings, and its full type is
// needed.
StandaloneScriptHost::~StandaloneScriptHost() { delete settings_; }
GameSettings& StandaloneScriptHost::Settings() { return *settings_; }
