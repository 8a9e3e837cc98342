/*
 * Ties paint contexts and fonts to the lifetime of their C++ objects.
 */
#include "framework/gdi.h"

#include "framework/window.h"
#include "win32/cp932.h"

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd), m_ps() { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }

CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }

CFont::~CFont() { DeleteObject(); }

void CFont::DeleteObject() {
  if (m_hObject != nullptr) ::DeleteObject(m_hObject);
  m_hObject = nullptr;
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC* dc, BYTE charSet) {
  HDC hdc = dc ? dc->m_hDC : ::GetDC(nullptr);
  LOGFONTW font = {};
  // 720 is tenths of a point per inch: 90 at 96 dpi gives 12, negated to ask for character height,
  // not cell height.
  font.lfHeight = -::MulDiv(pointSize, ::GetDeviceCaps(hdc, LOGPIXELSY), 720);
  font.lfCharSet = charSet;
  if (faceName != nullptr) ::lstrcpynW(font.lfFaceName, WideText(faceName).c_str(), LF_FACESIZE);
  if (dc == nullptr) ::ReleaseDC(nullptr, hdc);
  HFONT created = ::CreateFontIndirectW(&font);
  // Runs even if creation failed, so a failed call leaves no font.
  DeleteObject();
  m_hObject = created;
  return m_hObject != nullptr;
}
