#pragma once
// The third layer of a message window: the message history the backlog screen shows. The text
// engine feeds it through the operations below with every character it shows, every line feed
// and every page; the history itself (a ring of 512 lines cut into message blocks) is not kept
// yet, so they record nothing and the backlog never counts as available.

#include <cstdint>

#include "panels/message_window_frame.h"

class CMessageBacklog : public CMessageWindowFrame {
 public:
  explicit CMessageBacklog(PanelHost& host);
  ~CMessageBacklog() override;

  void ClearAll();
  void BeginBlock();
  // `text` up to its NUL; "\n" ends a line.
  void AppendText(const char* text, int32_t size, uint8_t style, int32_t face, uint8_t character,
                  const char* voice);
  bool IsAvailable() const;
};
