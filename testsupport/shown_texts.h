// The texts the program shows that the tests look for, in UTF-8: a test
// compares them through Sjis(), converted by the platform at run time. The
// window title is the program's own (ui/window_title.h).
#pragma once

namespace shown {

inline constexpr char kWriteQuestion[] = u8"表示されている設定に書き換えて宜しいですか？";
// A refusal reads "[" + the character's name + kNotACharacter.
inline constexpr char kNotACharacter[] = u8"]は有効なキャラクターではありません.";
inline constexpr char kAskToSearch[] = u8"vERtKA.exe が見つかりません．ヴェルティカを探しますか？";
inline constexpr char kBrowseTitle[] = u8"ヴェルティカをインストールしたフォルダを選択して下さい．";

}  // namespace shown
