#pragma once
// Message box flags and results, in the values of the platform the games were written for.
// Every subsystem shows its boxes through its host; these are the words they share.

namespace msgbox {
constexpr unsigned Ok = 0x00;
constexpr unsigned YesNo = 0x04;
constexpr unsigned IconStop = 0x10;
constexpr unsigned IconQuestion = 0x20;
constexpr unsigned IconWarning = 0x30;
constexpr unsigned IconInformation = 0x40;
constexpr int ResultOk = 1;
constexpr int ResultYes = 6;
constexpr int ResultNo = 7;
}  // namespace msgbox
