// GDI objects: device contexts and fonts.
#pragma once

#include <windows.h>

class CWnd;

class CDC {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC GetSafeHdc() const { return m_hDC; }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

  HDC m_hDC = nullptr;
};

// BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC();

  HWND m_hWnd;
  PAINTSTRUCT m_ps;
};

class CFont {
 public:
  CFont() = default;
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;
  ~CFont();

  // pointSize in tenths of a point; the height follows the DC's vertical
  // resolution (the screen's without a DC). Every other attribute zero. A
  // second call replaces (and deletes) the first font. The character set
  // steers the choice where the face is missing: SHIFTJIS_CHARSET takes a
  // face with Japanese glyphs.
  BOOL CreatePointFont(int pointSize, const char* faceName, CDC* dc = nullptr,
                       BYTE charSet = DEFAULT_CHARSET);
  void DeleteObject();

  HFONT m_hObject = nullptr;
};
