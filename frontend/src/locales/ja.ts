// ja texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "Minecraft 統合版のパック・ワールド・スキンを管理"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "ダッシュボード",
  "addons": "アドオン",
  "worlds": "ワールド",
  "profiles": "プロファイル",
  "install": "インストール",
  "settings": "設定",
  "skins": "スキン",
  "marketplace": "マーケット"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "起動",
  "launching": "起動中...",
  "running": "実行中",
  "notInstalled": "未インストール",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "ライブラリ",
  "signIn": "サインイン",
  "signInSubtitle": "アカウントにサインイン",
  "marketplaceSubtitle": "コミュニティのアドオンを探す",
  "backupNeedsAttention": "クラウドバックアップの確認が必要です"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google ドライブ",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "少しの間アプリを開いたままにしてください。"
      }
    }
  },
  "language": {
    "fallbackMessage": "翻訳ファイルが見つからないため英語を使用しています",
    "failedChange": "言語を変更できませんでした"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "読み込み中...",
  "cancel": "キャンセル",
  "selectAll": "すべて選択",
  "deselectAll": "選択を解除"
} satisfies TranslationTree;

export const button = {
  "export": "エクスポート",
  "delete": "削除"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "通知を閉じる"
} satisfies TranslationTree;

export const time = {
  "justNow": "たった今",
  "minutesAgo": "{{count}}分前",
  "hoursAgo": "{{count}}時間前",
  "daysAgo": "{{count}}日前"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "最小化",
  "maximize": "最大化",
  "close": "閉じる"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "「{{page}}」ページはまだ準備中です",
  "notBuiltDesc": "Tessaline のこの部分はまだ作成中です。今後のバージョンでここに表示されます。",
  "account": "アカウント",
  "loadFailed": "このページを読み込めませんでした"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "バックアップまたは復元を実行中",
  "exitConfirmBody": "クラウドのバックアップまたは復元を実行中です。今終了するとファイル操作が中断され、データが不完全になったり破損したりするおそれがあります。本当に終了しますか？",
  "exitCancel": "実行を続ける",
  "exitForce": "終了する"
} satisfies TranslationTree;

export const bulk = {
  "selected": "{{count}} 件選択中",
  "noneSelected": "選択なし"
} satisfies TranslationTree;

export const units = {
  "bytes": " B",
  "kilobytes": " KB",
  "megabytes": " MB",
  "gigabytes": " GB"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "バックアップ中 {{percent}}%",
  "byosRestoring": "復元中 {{percent}}%",
  "byosWorking": "バックアップ中…"
} satisfies TranslationTree;

const table = {
  app,
  navigation,
  sidebar,
  settings,
  common,
  button,
  toast,
  time,
  tooltip,
  page,
  meta,
  modal,
  bulk,
  units,
  provider,
  titlebar,
} satisfies TranslationTree;

export default table;
