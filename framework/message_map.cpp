/*
 * Looks a message up in a window class's entry table and then in its bases' tables, which end in
 * CCmdTarget's empty one.
 */
#include "framework/message_map.h"

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, const MSG& msg) {
  // Both stay 0 for other messages, as in their entries, so those match on the message number
  // alone.
  UINT code = 0;
  UINT id = 0;
  if (msg.message == WM_COMMAND) {
    code = HIWORD(msg.wParam);
    id = LOWORD(msg.wParam);
  } else if (msg.message == WM_NOTIFY) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(msg.lParam);
    if (header == nullptr) return nullptr;
    code = header->code;
    id = static_cast<UINT>(header->idFrom);
  }
  for (; map != nullptr; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    // A derived table is read first, so its entry hides a base's.
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn != nullptr; ++entry) {
      if (entry->nMessage == msg.message && entry->nCode == code && entry->nID == id) return entry;
    }
  }
  return nullptr;
}
