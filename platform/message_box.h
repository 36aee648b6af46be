#pragma once
// Message boxes: the program's error, warning and question boxes.
//
// Text and title are UTF-8. Where no display can show a box (headless backend, no display) the
// text goes to standard error and the answer comes from a setting whose default lets the program
// go on; nothing ever waits for a person in a test. The SDL backend draws the box itself with
// FreeType and a fontconfig-found Japanese Gothic face, because the X11 message box of SDL cannot
// show Chinese or Japanese text with the fonts a desktop usually has.

#include <string>

namespace plat {

class Window;

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { None, Stop, Exclamation, Question, Information };
enum class MessageBoxResult { Ok, Yes, No };

// owner may be null (before the main window exists). While the box is up the owner's window gets
// no input; the box returns when the player answers.
MessageBoxResult ShowMessageBox(Window* owner, const std::string& text, const std::string& title,
                                MessageBoxButtons buttons, MessageBoxIcon icon);

}  // namespace plat
