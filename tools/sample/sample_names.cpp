/*
 * Holds the word lists, each converted to Shift-JIS on the first call and then shared by reference
 * for the rest of the run. Random::pick chooses by position and list size, so adding, removing or
 * reordering words changes what a given seed writes.
 */
#include "tools/sample/sample_names.h"

#include <initializer_list>
#include <string_view>

#include "common/sjis.h"

namespace pavu::sample {

namespace {
// The strings returned own their converted bytes and do not depend on the list passed in.
std::vector<std::string> to_sjis(std::initializer_list<std::string_view> words) {
  std::vector<std::string> out;
  for (std::string_view word : words) out.push_back(sjis(word));
  return out;
}
}  // namespace

const std::vector<std::string>& horse_name_words() {
  // A local static is built once, even with several threads, and the reference returned stays
  // valid until the program ends.
  static const std::vector<std::string> words = to_sjis({
      "ブルー", "スター", "ウインド", "ゴールド", "シルバー", "ローズ", "キング", "クイーン", "サニー",
      "ミラクル", "フラッシュ", "ボーイ", "レディ", "ドリーム", "ファイター", "ロマン", "ライト", "ダンサー",
      "エース", "ホープ", "マーチ", "ビート", "シャトル", "ヒーロー", "スカイ", "オーシャン", "フォレスト",
      "ムーン", "レイン", "スノー", "ファイア", "ルビー", "パール", "エメラルド", "ジャンボ", "プリンス",
      "ベガ", "リゲル", "アトラス", "カムイ", "ハヤテ", "イナズマ", "ミナミ", "キタカゼ", "アサヒ",
      "ユウヒ", "ハルカ", "コスモ", "ノーブル", "ワンダー", "セイント", "グラス", "トップ", "マイル",
      "ランナー", "ジョイ", "ビクトリー", "シチー", "マックス", "レオ", "タイガー", "イーグル", "ホーク",
      "サンダー", "ソニック", "ジェット", "ロケット", "バロン", "ナイト", "デューク", "メロディ",
      "ハーモニー", "リズム", "ソング", "ワルツ", "タンゴ", "サンバ", "ルンバ", "ポルカ", "カノン",
  });
  return words;
}

const std::vector<std::string>& jockey_names() {
  // Shift-JIS takes two bytes for each of these characters, so the three-character surname fills
  // six of the eight bytes allowed.
  static const std::vector<std::string> names = to_sjis({
      "佐藤", "鈴木", "高橋", "田中", "渡辺", "伊藤", "山本", "中村", "小林", "加藤", "吉田", "山田",
      "佐々木", "山口", "松本", "井上", "木村", "林", "清水", "斎藤", "森", "池田", "橋本", "石川",
  });
  return names;
}

const std::vector<std::string>& feature_race_names() {
  static const std::vector<std::string> names = to_sjis({
      "ひいらぎ賞", "師走ステークス", "冬至特別", "寒椿賞", "霜月ステークス", "北風特別", "初霜特別",
      "千両賞", "白梅賞", "若竹賞", "銀嶺ステークス", "雪見特別", "葉牡丹賞", "黒松賞", "万両賞",
      "南天特別", "木枯らし特別", "早春ステークス", "菜の花賞", "新緑特別", "青葉賞", "夏至ステークス",
      "朝顔賞", "紅葉特別", "秋桜賞", "名月ステークス",
  });
  return names;
}

}  // namespace pavu::sample
