// The two lists of the main dialog: how a row is chosen, how the current
// row is drawn, and how the lists show the session's rows.
#include <windows.h>

#include "ui/resource.h"
#include "ui/save_editor_dlg.h"

namespace {

// The list view's own window procedure, the same for both lists.
WNDPROC listViewProc = nullptr;

// The newly selected row of a list's change, or -1 for any other change.
int SelectedByChange(const NMHDR* header) {
  const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if ((change->uChanged & LVIF_STATE) == 0) return -1;
  const bool now = (change->uNewState & LVIS_SELECTED) != 0;
  const bool before = (change->uOldState & LVIS_SELECTED) != 0;
  return now && !before ? change->iItem : -1;
}

}  // namespace

void CSaveEditorDlg::HookLists() {
  CListCtrl* const lists[] = {&m_listSave, &m_listMember};
  for (CListCtrl* list : lists) {
    // The current rows stay highlighted while the player types into an edit.
    list->ModifyStyle(0, LVS_SHOWSELALWAYS);
    ::SetWindowLongPtrW(list->m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    listViewProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        list->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSaveEditorDlg::ListProc)));
  }
}

// A row is chosen however the player chose it: a click, the keys, a right
// click. A selection change by the keys is read at once. One by the mouse is
// read once the list has finished with the button, by the click's own
// notification or, should none come, by the message posted for it. A click
// on a row already selected makes no change and is read itself; a click on
// no row chooses nothing.
void CSaveEditorDlg::OnNMClickListSave(NMHDR* pNMHDR, LRESULT* pResult) {
  OnListClick(IDC_LIST_SAVE, pNMHDR);
  *pResult = 0;
}

void CSaveEditorDlg::OnNMClickListMember(NMHDR* pNMHDR, LRESULT* pResult) {
  OnListClick(IDC_LIST_MEMBER, pNMHDR);
  *pResult = 0;
}

void CSaveEditorDlg::OnLvnItemchangedListSave(NMHDR* pNMHDR, LRESULT* pResult) {
  OnListChange(IDC_LIST_SAVE, pNMHDR);
  *pResult = 0;
}

void CSaveEditorDlg::OnLvnItemchangedListMember(NMHDR* pNMHDR, LRESULT* pResult) {
  OnListChange(IDC_LIST_MEMBER, pNMHDR);
  *pResult = 0;
}

// The current row in the highlight colours, with the focus or without it:
// without it the list would draw it in a grey that can hardly be told from
// the other rows. The list draws a row it takes for selected in its own
// colours, so the row is handed to it as unselected.
void CSaveEditorDlg::OnNMCustomdrawList(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLVCUSTOMDRAW* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return;
  // The selection as the list holds it, not as the drawing reports it.
  const int row = static_cast<int>(draw->nmcd.dwItemSpec);
  const UINT state = static_cast<UINT>(
      ::SendMessageW(pNMHDR->hwndFrom, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED));
  if ((state & LVIS_SELECTED) == 0) return;
  draw->nmcd.uItemState &= ~CDIS_SELECTED;
  draw->clrTextBk = ::GetSysColor(COLOR_HIGHLIGHT);
  draw->clrText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
}

LRESULT CALLBACK CSaveEditorDlg::ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
    auto* dlg = reinterpret_cast<CSaveEditorDlg*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (dlg != nullptr) {
      (hwnd == dlg->m_listSave.m_hWnd ? dlg->m_saveChoice : dlg->m_memberChoice) = RowChoice();
    }
  }
  return ::CallWindowProcW(listViewProc, hwnd, message, wParam, lParam);
}

void CSaveEditorDlg::OnListClick(int listId, NMHDR* pNMHDR) {
  const int row = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR)->iItem;
  RowChoice& choice = listId == IDC_LIST_SAVE ? m_saveChoice : m_memberChoice;
  const bool alreadyRead = row >= 0 && row == choice.read;
  choice = RowChoice();
  if (!alreadyRead) Choose(listId, row);
}

void CSaveEditorDlg::OnListChange(int listId, NMHDR* pNMHDR) {
  const int row = SelectedByChange(pNMHDR);
  if (m_bShowing || row < 0) return;
  RowChoice& choice = listId == IDC_LIST_SAVE ? m_saveChoice : m_memberChoice;
  const bool mouse =
      (::GetKeyState(VK_LBUTTON) & 0x8000) != 0 || (::GetKeyState(VK_RBUTTON) & 0x8000) != 0;
  if (mouse) {
    choice.read = -1;
    choice.pending = row;
    ::PostMessageA(m_hWnd, kRowChosenMessage, static_cast<WPARAM>(listId), row);
    return;
  }
  choice.read = row;
  Choose(listId, row);
}

LRESULT CSaveEditorDlg::OnRowChosen(WPARAM listId, LPARAM row) {
  RowChoice& choice = listId == IDC_LIST_SAVE ? m_saveChoice : m_memberChoice;
  // Read already by its click, or chosen again since.
  if (choice.pending != static_cast<int>(row)) return 0;
  choice.pending = -1;
  choice.read = static_cast<int>(row);
  Choose(static_cast<int>(listId), static_cast<int>(row));
  return 0;
}

void CSaveEditorDlg::Choose(int listId, int row) {
  if (listId == IDC_LIST_SAVE) {
    m_session.ChooseSave(row);
  } else {
    m_session.ChooseMember(row);
  }
  ShowSession();
}

// Every catalogue entry gets a row, so row i always names entry i.
void CSaveEditorDlg::ShowSaveList() {
  if (m_nSaveListShown == m_session.saveListVersion()) return;
  m_nSaveListShown = m_session.saveListVersion();
  // A row posted before names, after, whichever file now has its place. The
  // row read stays: a choice by the mouse reads its row in the button's own
  // loop, where the folder is never read, and a load of that row comes here.
  m_saveChoice.pending = -1;
  const SaveCatalogue& catalogue = m_session.catalogue();
  // Drawn once, when all rows are in.
  m_listSave.SetRedraw(FALSE);
  const bool inserted = m_listSave.GetItemCount() != catalogue.count;
  const int top = m_listSave.GetTopIndex();
  if (inserted) {
    m_listSave.DeleteAllItems();
    for (int i = 0; i < catalogue.count; ++i) m_listSave.InsertItem(i, catalogue.fileNames[i]);
  }
  for (int i = 0; i < catalogue.count; ++i) {
    // A row just inserted has its name already.
    if (!inserted) m_listSave.SetItemText(i, 0, catalogue.fileNames[i]);
    m_listSave.SetItemText(i, 1, catalogue.stageNames[i]);
  }
  m_listSave.SetRedraw(TRUE);
  if (inserted && catalogue.count > 0) {
    // The player's place in the list stays, and the current row in view:
    // the row that was at the bottom goes back there, then the current one
    // is brought in if it is out.
    const int perPage = m_listSave.GetCountPerPage();
    const int bottom = top + (perPage > 0 ? perPage : 1) - 1;
    m_listSave.EnsureVisible(bottom < catalogue.count ? bottom : catalogue.count - 1, FALSE);
    if (m_session.currentSave() >= 0) m_listSave.EnsureVisible(m_session.currentSave(), FALSE);
  }
  m_listSave.Invalidate();
}

void CSaveEditorDlg::ShowMemberList() {
  if (m_nMemberListShown == m_session.memberListVersion()) return;
  m_nMemberListShown = m_session.memberListVersion();
  m_memberChoice.pending = -1;
  const Roster& roster = m_session.roster();
  m_listMember.DeleteAllItems();
  for (int i = 0; i < m_session.rosterRows(); ++i) {
    m_listMember.InsertItem(i, roster.members[i].name);
  }
}

void CSaveEditorDlg::ShowRow(CListCtrl& list, int row) {
  const int selected = list.GetNextItem(-1, LVNI_SELECTED);
  if (selected != row) {
    if (selected >= 0) list.SetItemState(selected, 0, LVIS_SELECTED);
    if (row >= 0)
      list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  list.SetHotItem(row);
}
