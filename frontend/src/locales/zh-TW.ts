// zh-TW texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "管理 Minecraft 基岩版的資源包、世界和外觀"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "儀表板",
  "addons": "附加元件",
  "worlds": "世界",
  "profiles": "設定檔",
  "install": "安裝",
  "settings": "設定",
  "skins": "外觀",
  "marketplace": "市集"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "啟動",
  "launching": "正在啟動...",
  "running": "執行中",
  "notInstalled": "未安裝",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "媒體庫",
  "signIn": "登入",
  "signInSubtitle": "登入你的帳戶",
  "marketplaceSubtitle": "探索社群附加元件",
  "backupNeedsAttention": "雲端備份需要處理"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google 雲端硬碟",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "請讓應用程式保持開啟片刻。"
      }
    }
  },
  "language": {
    "fallbackMessage": "找不到翻譯檔案，已改用英文",
    "failedChange": "變更語言失敗"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "載入中...",
  "cancel": "取消",
  "selectAll": "全選",
  "deselectAll": "取消全選"
} satisfies TranslationTree;

export const button = {
  "export": "匯出",
  "delete": "刪除"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "關閉通知"
} satisfies TranslationTree;

export const time = {
  "justNow": "剛剛",
  "minutesAgo": "{{count}} 分鐘前",
  "hoursAgo": "{{count}} 小時前",
  "daysAgo": "{{count}} 天前"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "最小化",
  "maximize": "最大化",
  "close": "關閉"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "「{{page}}」頁面尚未完成",
  "notBuiltDesc": "Tessaline 的這個部分仍在建置中，將在之後的版本出現在這裡。",
  "account": "帳戶",
  "loadFailed": "無法載入此頁面"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "正在備份或還原",
  "exitConfirmBody": "雲端備份或還原作業正在進行。現在結束可能會中斷檔案作業，造成資料不完整或損毀。確定要結束嗎？",
  "exitCancel": "繼續執行",
  "exitForce": "仍要結束"
} satisfies TranslationTree;

export const bulk = {
  "selected": "已選取 {{count}} 項",
  "noneSelected": "未選取"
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
  "byosBackingUp": "正在備份 {{percent}}%",
  "byosRestoring": "正在還原 {{percent}}%",
  "byosWorking": "正在備份…"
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
