#include "platform/message_box.h"

#include "platform/backend_impl.h"

namespace plat {

MessageBoxResult ShowMessageBox(Window* owner, const std::string& text, const std::string& title,
                                MessageBoxButtons buttons, MessageBoxIcon icon) {
  return detail::Backend().MessageBox(owner, text, title, buttons, icon);
}

}  // namespace plat
