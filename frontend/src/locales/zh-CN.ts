// zh-CN texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "管理 Minecraft 基岩版的资源包、世界和皮肤"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "仪表盘",
  "addons": "附加包",
  "worlds": "世界",
  "profiles": "配置方案",
  "install": "安装",
  "settings": "设置",
  "skins": "皮肤",
  "marketplace": "市场"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "启动",
  "launching": "正在启动...",
  "running": "运行中",
  "notInstalled": "未安装",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "库",
  "signIn": "登录",
  "signInSubtitle": "登录你的账户",
  "marketplaceSubtitle": "探索社区附加包",
  "backupNeedsAttention": "云备份需要处理"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google 云端硬盘",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "请让应用保持打开片刻。"
      }
    }
  },
  "language": {
    "fallbackMessage": "未找到翻译文件，已改用英语",
    "failedChange": "切换语言失败"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "加载中...",
  "cancel": "取消",
  "selectAll": "全选",
  "deselectAll": "取消全选"
} satisfies TranslationTree;

export const button = {
  "export": "导出",
  "delete": "删除"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "关闭通知"
} satisfies TranslationTree;

export const time = {
  "justNow": "刚刚",
  "minutesAgo": "{{count}} 分钟前",
  "hoursAgo": "{{count}} 小时前",
  "daysAgo": "{{count}} 天前"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "最小化",
  "maximize": "最大化",
  "close": "关闭"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "“{{page}}”页面尚未完成",
  "notBuiltDesc": "Tessaline 的这一部分仍在建设中，将在以后的版本中出现在这里。",
  "account": "账户",
  "loadFailed": "无法加载此页面"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "正在备份或恢复",
  "exitConfirmBody": "云备份或恢复操作正在进行。现在退出可能会中断文件操作，导致数据不完整或损坏。确定要退出吗？",
  "exitCancel": "继续运行",
  "exitForce": "仍然退出"
} satisfies TranslationTree;

export const bulk = {
  "selected": "已选择 {{count}} 项",
  "noneSelected": "未选择"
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
  "byosBackingUp": "正在备份 {{percent}}%",
  "byosRestoring": "正在恢复 {{percent}}%",
  "byosWorking": "正在备份…"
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
