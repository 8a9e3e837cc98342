// Message maps: a static table per class, chained to its base class's table
// and searched by the one dispatch point (CDialog's dialog procedure). Each
// entry names a thunk that unpacks the message for one handler signature.
#pragma once

#include <windows.h>

#define afx_msg

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CCmdTarget;

// Returns what the dialog procedure returns for the message.
using AFX_THUNK = INT_PTR (*)(CCmdTarget* target, const MSG& msg);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_...
  UINT nCode;     // notification code for WM_COMMAND and WM_NOTIFY, else 0
  UINT nID;       // control or command id for WM_COMMAND and WM_NOTIFY, else 0
  AFX_THUNK pfn;  // nullptr ends the table
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // nullptr at the root
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// The first entry of the class's map or of a base's map that matches msg, or
// nullptr.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, const MSG& msg);

namespace afx_thunk {

template <class T>
struct MemberOf;
template <class C, class R, class... Args>
struct MemberOf<R (C::*)(Args...)> {
  using type = C;
};

template <auto F>
auto* Target(CCmdTarget* target) {
  return static_cast<typename MemberOf<decltype(F)>::type*>(target);
}

// void Handler(): WM_COMMAND entries and WM_PAINT.
template <auto F>
INT_PTR Plain(CCmdTarget* target, const MSG&) {
  (Target<F>(target)->*F)();
  return TRUE;
}

// void Handler(NMHDR*, LRESULT*): the result goes back through DWLP_MSGRESULT.
template <auto F>
INT_PTR Notify(CCmdTarget* target, const MSG& msg) {
  LRESULT result = 0;
  (Target<F>(target)->*F)(reinterpret_cast<NMHDR*>(msg.lParam), &result);
  ::SetWindowLongPtrW(msg.hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

// LRESULT Handler(WPARAM, LPARAM): a message of the program's own.
template <auto F>
INT_PTR Message(CCmdTarget* target, const MSG& msg) {
  const LRESULT result = (Target<F>(target)->*F)(msg.wParam, msg.lParam);
  ::SetWindowLongPtrW(msg.hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

// void OnSysCommand(UINT nID, LPARAM lParam).
template <auto F>
INT_PTR SysCommand(CCmdTarget* target, const MSG& msg) {
  (Target<F>(target)->*F)(static_cast<UINT>(msg.wParam), msg.lParam);
  return TRUE;
}

// HCURSOR OnQueryDragIcon(): a dialog procedure returns this value directly.
template <auto F>
INT_PTR QueryDragIcon(CCmdTarget* target, const MSG&) {
  return reinterpret_cast<INT_PTR>((Target<F>(target)->*F)());
}

}  // namespace afx_thunk

// clang-format off
// In the class declaration.
#define DECLARE_MESSAGE_MAP()                                                    \
 protected:                                                                      \
  static const AFX_MSGMAP* GetThisMessageMap();                                  \
                                                                                 \
 public:                                                                         \
  const AFX_MSGMAP* GetMessageMap() const override;                              \
                                                                                 \
 protected:

// In the .cpp: BEGIN_MESSAGE_MAP(CMyDlg, CDialog) entries... END_MESSAGE_MAP()
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                   \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                              \
    using ThisClass [[maybe_unused]] = theClass;                                 \
    using TheBaseClass = baseClass;                                              \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                        \
      {0, 0, 0, nullptr}};                                                       \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};   \
    return &map;                                                                 \
  }

// Entries (ON_COMMAND has BN_CLICKED's code 0, so it takes a button of its id
// too). Handler signatures:
//   ON_COMMAND, ON_BN_CLICKED,
//   ON_EN_CHANGE, ON_CBN_SELCHANGE  void Handler()
//   ON_NOTIFY                   void Handler(NMHDR* header, LRESULT* result)
//   ON_MESSAGE                  LRESULT Handler(WPARAM, LPARAM)
//   ON_WM_SYSCOMMAND            void OnSysCommand(UINT nID, LPARAM lParam)
//   ON_WM_PAINT                 void OnPaint()
//   ON_WM_QUERYDRAGICON         HCURSOR OnQueryDragIcon()
#define ON_COMMAND(id, memberFxn)                                                \
  {WM_COMMAND, 0, static_cast<UINT>(id), &::afx_thunk::Plain<memberFxn>},
#define ON_BN_CLICKED(id, memberFxn)                                             \
  {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), &::afx_thunk::Plain<memberFxn>},
#define ON_EN_CHANGE(id, memberFxn)                                              \
  {WM_COMMAND, EN_CHANGE, static_cast<UINT>(id), &::afx_thunk::Plain<memberFxn>},
#define ON_CBN_SELCHANGE(id, memberFxn)                                          \
  {WM_COMMAND, CBN_SELCHANGE, static_cast<UINT>(id), &::afx_thunk::Plain<memberFxn>},
#define ON_MESSAGE(message, memberFxn)                                           \
  {static_cast<UINT>(message), 0, 0, &::afx_thunk::Message<memberFxn>},
#define ON_NOTIFY(code, id, memberFxn)                                           \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), &::afx_thunk::Notify<memberFxn>},
#define ON_WM_SYSCOMMAND()                                                       \
  {WM_SYSCOMMAND, 0, 0, &::afx_thunk::SysCommand<&ThisClass::OnSysCommand>},
#define ON_WM_PAINT()                                                            \
  {WM_PAINT, 0, 0, &::afx_thunk::Plain<&ThisClass::OnPaint>},
#define ON_WM_QUERYDRAGICON()                                                    \
  {WM_QUERYDRAGICON, 0, 0, &::afx_thunk::QueryDragIcon<&ThisClass::OnQueryDragIcon>},
// clang-format on

// The root of every message map.
class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  virtual const AFX_MSGMAP* GetMessageMap() const;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
};
