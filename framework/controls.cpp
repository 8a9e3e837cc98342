#include "framework/framework.h"

// ---------------------------------------------------------------------------
// GDI.

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd), m_ps() { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }

CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }

CFont::~CFont() { DeleteObject(); }

void CFont::DeleteObject() {
  if (m_hObject != nullptr) ::DeleteObject(m_hObject);
  m_hObject = nullptr;
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC* dc) {
  HDC hdc = dc ? dc->m_hDC : ::GetDC(nullptr);
  LOGFONTA font = {};
  font.lfHeight = -::MulDiv(pointSize, ::GetDeviceCaps(hdc, LOGPIXELSY), 720);
  font.lfCharSet = DEFAULT_CHARSET;
  if (faceName != nullptr) ::lstrcpynA(font.lfFaceName, faceName, LF_FACESIZE);
  if (dc == nullptr) ::ReleaseDC(nullptr, hdc);
  HFONT created = ::CreateFontIndirectA(&font);
  DeleteObject();
  m_hObject = created;
  return m_hObject != nullptr;
}

// ---------------------------------------------------------------------------
// CListCtrl.

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width) {
  LVCOLUMNA col = {};
  col.mask = LVCF_FMT | LVCF_TEXT;
  col.fmt = format;
  col.pszText = const_cast<char*>(heading);
  if (width != -1) {
    col.mask |= LVCF_WIDTH;
    col.cx = width;
  }
  return static_cast<int>(Send(LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&col)));
}

int CListCtrl::InsertItem(int item, const char* text) {
  LVITEMA row = {};
  row.mask = LVIF_TEXT;
  row.iItem = item;
  row.pszText = const_cast<char*>(text);
  return static_cast<int>(Send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)));
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  LVITEMA change = {};
  change.state = state;
  change.stateMask = mask;
  return static_cast<BOOL>(
      Send(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
  LVITEMA cell = {};
  cell.mask = LVIF_TEXT;
  cell.iItem = item;
  cell.iSubItem = subItem;
  cell.pszText = const_cast<char*>(text);
  return static_cast<BOOL>(Send(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&cell)));
}

int CListCtrl::GetItemText(int item, int subItem, char* buffer, int size) const {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  LVITEMA cell = {};
  cell.iSubItem = subItem;
  cell.pszText = buffer;
  cell.cchTextMax = size;
  int length = static_cast<int>(Send(LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&cell)));
  // Wine's list view fills a buffer that is too short without terminating it.
  buffer[size - 1] = '\0';
  return length;
}
