#include "platform/message_box.h"

#include "platform/backend_impl.h"

namespace plat {

MessageBoxResult ShowMessageBox(Window* owner, const std::string& text, const std::string& title,
                                MessageBoxButtons buttons, MessageBoxIcon icon) {
  detail::BeginModal();
  // Events already waiting reach the owner as its box comes up, as the modal loop took them.
  detail::DispatchWhileModal();
  const MessageBoxResult answer = detail::Backend().MessageBox(owner, text, title, buttons, icon);
  detail::EndModal();
  return answer;
}

}  // namespace plat
