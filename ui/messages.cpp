/*
 * Turns a message's id and its values into the text the player reads. One function picks the
 * Japanese format for the id, and the other fills it with the message's file, name, stage and
 * numbers. The two switches depend on each other: the conversions in a format must match, in order
 * and type, the arguments passed for that id. Nothing is allocated, as the text goes into the
 * caller's buffer.
 */
#include "ui/messages.h"

#include <cstdio>

namespace {

// A failure the player can do something about says what. After a failed
// read no save is current, so it ends with choosing the save again; after a
// failed write the save and the typing stay, and it ends with writing again. A read fails on these
// too: choosing a save opens it for writing as well. An undo that failed is kept, and is tried
// again from the menu, unless its file is gone.
const char* Format(MessageId id) {
  // There is no default here, so an id without a text falls through to the empty string at the
  // end.
  switch (id) {
    case MessageId::kChooseSave:
      return "データを選んで下さい.";
    case MessageId::kChooseMember:
      return "メンバーを選んで下さい.";
    case MessageId::kRefusedCharacter:
      return "[%s]は有効なキャラクターではありません.";
    case MessageId::kWriteQuestion:
      return "表示されている設定に書き換えて宜しいですか？";
    case MessageId::kCannotRead:
      return "[%s]を読み込めませんでした.";
    case MessageId::kCannotReadInUse:
      return "[%s]は他のプログラムが使用中のため読み込めませんでした."
             "ヴェルティカを終了してから、もう一度選んで下さい.";
    case MessageId::kCannotReadReadOnly:
      return "[%s]は読み取り専用のため開けませんでした."
             "ファイルのプロパティで「読み取り専用」のチェックを外してから、もう一度選んで下さい.";
    case MessageId::kCannotReadDenied:
      return "Windowsがゆらりんに[%s]を開くことを許可しませんでした."
             "32ビット版のYrrn.exeを、管理者としてではなく普通に起動してから、もう一度選んで下さい."
             "詳しくは説明書の「どちらの Yrrn.exe を使うか」を見て下さい.";
    case MessageId::kCannotWrite:
      return "[%s]に書き込めませんでした.";
    case MessageId::kCannotWriteInUse:
      return "[%s]は他のプログラムが使用中のため書き込めませんでした."
             "入力した値はそのまま残してあります."
             "ヴェルティカを終了してから、もう一度書き込んで下さい.";
    case MessageId::kCannotWriteReadOnly:
      return "[%s]は読み取り専用のため書き込めませんでした."
             "入力した値はそのまま残してあります."
             "ファイルのプロパティで「読み取り専用」のチェックを外してから、"
             "もう一度書き込んで下さい.";
    // The remedy is to start the program anew, which loses the typing, so this text asks the
    // player to note the values first. The in-use and read-only texts can be followed with the
    // window open.
    case MessageId::kCannotWriteDenied:
      return "Windowsがゆらりんに[%s]への書き込みを許可しませんでした."
             "入力した値は残してありますが、ゆらりんを終了すると消えますので控えて下さい."
             "32ビット版のYrrn.exeを、管理者としてではなく普通に起動し直してから書き込んで下さい."
             "詳しくは説明書の「どちらの Yrrn.exe を使うか」を見て下さい.";
    case MessageId::kChangedSinceShown:
      return "[%s]は表示した後にセーブされているため書き込みませんでした."
             "入力した値はそのまま残し、入力していない欄には今のセーブの内容を表示しました."
             "もう一度書き込むと、入力した値がこのセーブに書き込まれます.";
    case MessageId::kMemberChangedSinceShown:
      return "[%s]のメンバー%d(%s)は表示した後のセーブで入れ替わったため書き込みませんでした."
             "入力した値は残してあります.書き込むには、メンバーを選び直して下さい.";
    case MessageId::kWrittenInPart:
      return "[%s]への書き込みは途中で失敗し、一部だけが書き込まれました."
             "今の内容を表示しましたので、確かめて下さい."
             "「元に戻す」で書き込む前の内容に戻せます.";
    case MessageId::kUndoFileMissing:
      return "[%s]が見つからないため元に戻せませんでした.";
    case MessageId::kCannotUndo:
      return "[%s]を元に戻せませんでした.もう一度「元に戻す」を選んで下さい.";
    case MessageId::kCannotUndoInUse:
      return "[%s]は他のプログラムが使用中のため元に戻せませんでした."
             "ヴェルティカを終了してから、もう一度「元に戻す」を選んで下さい.";
    case MessageId::kCannotUndoReadOnly:
      return "[%s]は読み取り専用のため元に戻せませんでした."
             "ファイルのプロパティで「読み取り専用」のチェックを外してから、"
             "もう一度「元に戻す」を選んで下さい.";
    case MessageId::kCannotUndoDenied:
      return "Windowsがゆらりんに[%s]への書き込みを許可しませんでした."
             "詳しくは説明書の「どちらの Yrrn.exe を使うか」を見て下さい.";
    case MessageId::kChangedSinceWritten:
      return "[%s]は書き込んだ後に変更されているため元に戻せません.";
    case MessageId::kUndoQuestion:
      return "[%s]を書き込み前の内容に戻して宜しいですか？";
    // The three numbers are search, money and level, in that order: 3, 500 and 12 read as
    // 3・500・12.
    case MessageId::kUndoBasicQuestion:
      return "[%s]の探索・所持金・レベルを書き込み前の %d・%d・%d に戻して宜しいですか？";
    case MessageId::kUndoMemberQuestion:
      return "[%s]のメンバー%d(%s)を書き込み前の内容に戻して宜しいですか？";
    case MessageId::kUndoMemberStageQuestion:
      return "[%s]のメンバー%d(%s)とステージ(%s)を書き込み前の内容に戻して宜しいですか？";
    case MessageId::kCloseQuestion:
      return "書き込んでいない変更があります.書き込まずに終了して宜しいですか？";
  }
  // An empty format takes no arguments, so the caller's default branch then gives an empty text.
  return "";
}

}  // namespace

void MessageText(const Message& message, char* text, std::size_t size) {
  // With no room even for the terminator, text must not be touched.
  if (size == 0) return;
  text[0] = '\0';
  const char* format = Format(message.id);
  // The conversions are %d, which takes an int. This number is the search value in the basic
  // question and the member's number in the member texts.
  const int n0 = static_cast<int>(message.numbers[0]);
  switch (message.id) {
    case MessageId::kChooseSave:
    case MessageId::kChooseMember:
    case MessageId::kWriteQuestion:
    case MessageId::kCloseQuestion:
      // These texts take no values and are passed as data, so a percent sign in one would be
      // printed as it stands.
      std::snprintf(text, size, "%s", format);
      break;
    case MessageId::kRefusedCharacter:
      std::snprintf(text, size, format, message.name);
      break;
    case MessageId::kUndoBasicQuestion:
      std::snprintf(text, size, format, message.file, n0, static_cast<int>(message.numbers[1]),
                    static_cast<int>(message.numbers[2]));
      break;
    case MessageId::kUndoMemberQuestion:
    case MessageId::kMemberChangedSinceShown:
      // Both formats take file, member number and name in this order; a text that orders them
      // otherwise needs its own case.
      std::snprintf(text, size, format, message.file, n0, message.name);
      break;
    case MessageId::kUndoMemberStageQuestion:
      std::snprintf(text, size, format, message.file, n0, message.name, message.stage);
      break;
    // Every other id has the file as its one value. A new message with further conversions needs a
    // case above, or snprintf would read arguments that were never passed.
    default:
      std::snprintf(text, size, format, message.file);
  }
}
