#include "panels/message_backlog.h"

CMessageBacklog::CMessageBacklog(PanelHost& host) : CMessageWindowFrame(host) {}

CMessageBacklog::~CMessageBacklog() = default;

void CMessageBacklog::ClearAll() {}

void CMessageBacklog::BeginBlock() {}

void CMessageBacklog::AppendText(const char*, int32_t, uint8_t, int32_t, uint8_t, const char*) {}

bool CMessageBacklog::IsAvailable() const { return false; }
