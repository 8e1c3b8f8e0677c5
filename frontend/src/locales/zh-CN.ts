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
        "keepAppOpen": "请让应用保持打开片刻。",
        "checkingBackup": "恢复前正在检查所选备份。",
        "cleaningUpRestore": "正在清理并完成恢复。",
        "countOf": "{{completed}} / {{total}}",
        "lookingForChanges": "正在查找需要同步的变更。",
        "puttingFilesBack": "正在把你的文件放回原处。",
        "restoringFiles": "正在恢复文件：{{countText}}",
        "scanning": "正在扫描项目：{{countText}}",
        "sendingChanges": "正在把已更改的文件发送到云端。",
        "uploadingFiles": "正在上传文件：{{countText}}",
        "wrappingUp": "正在收尾并保存最终状态。",
        "writingSnapshot": "正在写入备份版本信息。"
      },
      "title": "云备份",
      "description": "将你的世界、包和皮肤备份到你自己的云存储。",
      "unavailableTitle": "云备份不可用",
      "health": {
        "reconnect": {
          "title": "重新连接 {{provider}} 以继续备份",
          "desc": "对你的 {{provider}} 账户的访问已过期或被撤销。已有的备份是安全的。重新连接一次，所有已登录的设备就能再次使用。"
        },
        "off": {
          "title": "云备份已关闭",
          "desc": "不会再备份新内容。已有的备份仍保存在 {{provider}} 中。"
        },
        "quota": {
          "title": "你的 {{provider}} 存储空间已满",
          "desc": "上一次备份无法保存。请释放 {{provider}} 中的空间、减少备份内容或保留更少的备份点，然后重试。"
        },
        "restoreAvailable": {
          "title": "找到了这台电脑上没有的备份",
          "desc": "你的 {{provider}} 中有这里缺少的世界或资源包。恢复它们即可找回。"
        },
        "failing": {
          "title": "上一次备份没有完成",
          "desc": "原因：{{error}}",
          "retry": "我们会在{{when}}重试。"
        },
        "firstBackup": {
          "title": "已准备好进行第一次备份",
          "desc": "请在下方确认要备份的内容，然后开始第一次备份。如果世界较大，第一次可能需要一些时间。"
        },
        "stale": {
          "title": "上一次备份：{{time}}",
          "desc": "已经有一段时间没有备份了。请在备份时间保持应用打开，或立即备份。"
        },
        "protected": {
          "title": "你的内容已备份",
          "desc": "上一次备份 {{time}}，保存在 {{provider}}。",
          "descNoDate": "保存在 {{provider}}。"
        },
        "catchUpNote": "如果到时应用处于关闭状态，备份会在下次启动时运行。",
        "factItems": "备份中的项目",
        "factLast": "上一次备份",
        "factNext": "下一次备份",
        "factPoints": "备份点",
        "minecraftBlocksBackup": "请关闭 Minecraft 后再备份。游戏打开时备份可能会保存写到一半的世界。",
        "minecraftOpen": "Minecraft 已打开。备份会等你关闭后再进行。",
        "never": "从未",
        "nextManual": "仅在你选择“立即备份”时",
        "nextStartup": "应用启动时",
        "retryAt": "重试：{{when}}",
        "startFirstBackup": "开始第一次备份",
        "turnOn": "开启云备份",
        "whenOn": "{{day}} {{time}}",
        "whenToday": "今天 {{time}}",
        "whenTomorrow": "明天 {{time}}"
      },
      "backupNow": "立即备份",
      "backupVersions": "保留的备份点",
      "connected": "已连接 {{provider}}。",
      "connectedWithEmail": "已连接 {{provider}}（{{email}}）。",
      "connection": "连接",
      "dismiss": "忽略",
      "enableByos": "启用云备份",
      "saved": "已保存",
      "storageCalculating": "此应用使用的备份空间：正在计算...",
      "storageProvider": "存储服务商",
      "storageUnavailable": "此应用使用的备份空间：无法获取。",
      "storageUsed": "此应用使用的备份空间：{{bytes}}{{updating}}",
      "switchProviderDesc": "备份一次只保存到一个服务商。更换会应用到所有已登录的设备。",
      "turnOffDesc": "关闭后不会再备份新内容。已有的备份会保留。",
      "whatToBackup": "备份内容",
      "whatToBackupDesc": "选择哪些类型的内容和哪些项目进入备份。",
      "scopeKeepNote": "取消勾选某个类型后，将不再为它创建新备份。已备份的副本会保留到过期为止。",
      "retentionOptions": {
        "5": "5 个备份点（最少云端空间）",
        "10": "10 个备份点（推荐）",
        "15": "15 个备份点（最长历史）"
      },
      "retentionOptionsCustom_other": "{{count}} 个备份点",
      "retentionSpan": {
        "days_other": "每日备份时，至少可以回到 {{count}} 天前。没有变更的日子不占用备份点。",
        "weeks_other": "每周备份时，至少可以回到 {{count}} 周前。没有变更的周不占用备份点。",
        "untimed": "每次发现变更的备份会占用一个备份点。达到上限后，最旧的一个会被删除。"
      },
      "account": {
        "resolving": "正在加载你的账户连接…",
        "unavailable": "连接服务不可用。你的备份是安全的，我们会重试。",
        "migration_conflict": "此设备使用的是另一个云连接。请选择要使用的连接。",
        "legacy_owner_required": "请确认此设备上保存的连接属于你的账户。",
        "disconnect_pending": "断开连接正在等待，联网后会重试。",
        "description": "你的存储连接保存在账户中，因此所有已登录的设备都可以使用它。",
        "reconnect": "重新连接 {{provider}}",
        "replace": "替换账户连接",
        "replaceConfirm": "要用此设备的连接替换所有设备上的连接吗？已有的备份会保留。",
        "retryDisconnect": "重试断开连接",
        "saved": "你的连接已安全保存到账户中。",
        "useAccount": "使用账户连接",
        "associate": "保存到此账户"
      },
      "setup": {
        "title": "备份你的世界和资源包",
        "desc": "Tessaline 会把你的世界、资源包和皮肤的副本保存到你自己的 Google Drive 或 Dropbox。文件留在你的存储空间中，你可以在这台电脑或另一台电脑上恢复它们。",
        "step1": "连接你的存储空间",
        "step2": "选择要备份的内容",
        "step3": "运行第一次备份",
        "connectHint": "连接并登录"
      },
      "itemScope": {
        "modeLabel": "要备份的项目",
        "everything": "勾选类型的所有项目",
        "everythingDesc": "这些类型的新项目会自动备份。你仍然可以跳过特定项目。",
        "chosen": "只备份我选择的项目",
        "chosenDesc": "只备份你挑选的项目。新项目在你添加之前不会备份。",
        "skippedTitle": "跳过的项目",
        "skippedCount": "已跳过：{{count}}",
        "skippedNone": "没有跳过任何项目。",
        "includedCount": "单独开启：{{count}}",
        "chooseSkipped": "选择要跳过的项目",
        "chosenTitle": "已选择的项目",
        "chosenCount": "已选择：{{count}}",
        "chosenNone": "尚未选择任何项目，因此不会备份任何内容。",
        "chooseItems": "选择项目",
        "typesLabel": "要备份的类型",
        "typesLockedNote": "类型在备份所有项目时生效。选择项目时只备份你选中的内容。",
        "localNote": "你选择或跳过的项目只保存在这台电脑上。",
        "saveFailed": "无法保存该设置。",
        "picker": {
          "titleSkip": "选择要跳过的项目",
          "titleChoose": "选择要备份的项目",
          "descSkip": "勾选你不想放进备份的内容。其他内容都会备份，包括以后添加的项目。",
          "descChoose": "只备份勾选的项目。以后添加的项目在你于此处勾选之前不会备份。",
          "dev": "开发中",
          "empty": "在这台电脑上没有找到世界、资源包或皮肤。",
          "keepNote": "已跳过项目的已有备份副本会保留，直到它们超出保留的备份点。",
          "loadFailed": "无法列出这台电脑上的项目：{{error}}",
          "loading": "正在查找你的世界、资源包和皮肤…",
          "needOne": "请至少勾选一个项目。",
          "noMatches": "没有与搜索匹配的项目。",
          "search": "按名称搜索",
          "skipNone": "没有跳过。全部 {{total}} 个项目都会备份。",
          "skipSummary": "跳过 {{count}} / {{total}}",
          "skippedTag": "已跳过",
          "summary": "将备份：{{count}} / {{total}}",
          "filter": {
            "all": "全部",
            "worlds": "世界",
            "addons": "附加包",
            "resource": "资源",
            "behavior": "行为",
            "skins": "皮肤"
          }
        }
      },
      "progress": {
        "backupInProgress": "正在备份",
        "checkingFiles": "正在检查你的文件",
        "finishingBackup": "正在完成备份",
        "finishingRestore": "正在完成恢复",
        "preparingRestore": "正在准备恢复",
        "restoreInProgress": "正在恢复",
        "restoring": "正在恢复你的文件",
        "saving": "正在保存你的备份",
        "uploading": "正在上传已更改的文件",
        "workingOnBackup": "正在处理你的备份"
      },
      "schedule": {
        "title": "计划与历史",
        "desc": "备份的运行时间以及保留的备份点数量。",
        "label": "计划",
        "manualOnly": "仅手动",
        "daily": "每天",
        "weekly": "每周",
        "startupOnly": "仅启动时",
        "dailyBackupTime": "每日备份时间",
        "weeklyBackupDay": "每周备份日",
        "weeklyBackupTime": "每周备份时间"
      },
      "scope": {
        "worlds": "世界",
        "resourcePacks": "资源包",
        "behaviorPacks": "行为包",
        "skins": "皮肤",
        "includeDevPacks": "包含开发中的包"
      },
      "recovery": {
        "title": "恢复中心",
        "restoreFromBackup": "从备份恢复",
        "refreshList": "刷新列表",
        "restoreEverything": "全部恢复",
        "restoreEverythingDesc": "找回此电脑上缺失或过期的每个已保存项目",
        "restoreSelected_other": "恢复所选项 ({{count}})",
        "searchPlaceholder": "按名称搜索...",
        "clearSearch": "清除搜索",
        "filterAll": "全部内容",
        "filterWorlds": "世界",
        "filterResourcePacks": "资源包",
        "filterBehaviorPacks": "行为包",
        "filterSkins": "皮肤",
        "sortLabel": "排序方式",
        "sortRecent": "最近备份",
        "sortName": "名称 (A-Z)",
        "sortVersions": "版本数量",
        "savedItems": "已保存项目",
        "selectAllShown": "选择所有显示的项目",
        "selectedCount_other": "已选 {{count}} 项",
        "itemCount_other": "项目: {{count}}",
        "selectItem": "选择 {{name}}",
        "versionCount_other": "{{count}} 个版本",
        "lastBackup": "上次备份: {{date}}",
        "versionTimeline": "备份版本",
        "latestVersion": "最新",
        "changedFilesCount_other": "已更改文件: {{count}}",
        "restoreToMinecraft": "恢复到 Minecraft",
        "inProgress": "正在恢复",
        "preparing": "正在准备恢复",
        "noItemSelected": "从列表中选择一个项目，查看其版本历史和恢复选项。",
        "noMatchingItems": "没有与筛选或搜索匹配的项目。",
        "noSavedItems": "还没有可用的备份版本。请先运行一次备份，然后回到这里浏览已保存的项目或稍后恢复。",
        "noSavedItemsYet": "还没有已保存的项目",
        "itemTypeWorld": "世界",
        "itemTypeResource": "资源包",
        "itemTypeBehavior": "行为包",
        "itemTypeSkin": "皮肤",
        "itemFallback": "项目",
        "statusModifiedLocally": "本地已修改",
        "statusNotOnDevice": "当前未安装",
        "statusNewerInCloud": "云端有更新的版本",
        "statusInSync": "全部已同步",
        "descModifiedLocallyWorld": "此电脑上的世界与此备份不同。在做任何更改之前，你将选择将其恢复为单独的副本还是替换它。",
        "descModifiedLocallyItem": "此电脑上的副本与此备份不同。在做任何更改之前，你将选择保留还是替换它。",
        "descNotOnDevice": "此项目已保存在你的备份中，但 Minecraft 中缺少它。恢复即可安装。",
        "descNewerInCloud": "此备份版本包含尚未应用到本地的更改。恢复即可更新。",
        "descInSync": "你的本地文件与此备份快照一致。无需恢复。",
        "everythingInSync": "全部已同步",
        "exportAsWorld": "导出为 .mcworld",
        "exportAsPack": "导出为 .mcpack",
        "exportSuccess": "已成功导出 {{name}}",
        "exportFailed": "导出失败: {{error}}",
        "missingContentBanner": "部分已备份的项目不在此电脑上。全部恢复即可找回，或在下方挑选项目。",
        "minecraftBlocksRestore": "请关闭 Minecraft 后再恢复。在游戏打开时恢复可能会损坏你的世界。",
        "started": "已开始恢复",
        "done": "恢复完成。",
        "copyNote": "以副本方式恢复的世界会出现在世界列表中，名称后带有\"(Restored\"和日期。",
        "partial": "恢复已结束，但有些文件未能恢复。请重试，或逐个恢复这些项目。",
        "selectVersion": "恢复前请选择一个备份版本。",
        "selectItemFirst": "请至少选择一个要恢复的项目。",
        "chooseVersion": "请选择备份版本",
        "loadFailed": "无法加载备份版本: {{error}}",
        "confirm": {
          "recoverAllTitle": "恢复所有项目",
          "restoreSelectedTitle_other": "恢复所选项目 ({{count}})",
          "restoringFrom": "正在从以下备份恢复所有项目:",
          "snapshotLabel": "备份点",
          "changedFiles_other": "{{count}} 个已更改文件",
          "restoreFromSummary": "恢复前请查看此电脑上将发生哪些变化。",
          "statInSync": "已同步",
          "statToRestore": "待恢复",
          "statConflicts": "冲突",
          "noConflicts": "这将从你的备份恢复 {{missing}} 个缺失项目并更新 {{pending}} 个项目。已是最新的项目不会更改。",
          "hasConflicts_other": "{{count}} 个项目有与备份不同的本地修改。",
          "policyTitle": "冲突解决策略",
          "policySafe": "安全模式（推荐）",
          "policySafeDesc": "将有冲突的世界恢复为新副本，并保留本地的包/皮肤。不会覆盖任何现有的本地内容。",
          "policySkip": "跳过有冲突的项目",
          "policySkipDesc": "只恢复缺失的项目。保留所有本地修改过的世界、包和皮肤不变。",
          "policyCustom": "逐项检查",
          "policyCustomDesc": "打开逐项冲突解决窗口，决定如何处理每个有冲突的项目。",
          "policyOverwrite": "覆盖所有本地更改",
          "policyOverwriteDesc": "用备份版本替换所有本地文件。警告：未保存的本地更改将会丢失。",
          "proceed": "继续恢复",
          "selectedNotInSnapshot_other": "所选项目中有 {{count}} 个不在此备份点中，不会被恢复。请在上方选择其他备份点，或从它们各自的版本历史中恢复。"
        },
        "conflicts": {
          "title": "解决恢复冲突",
          "desc": "恢复前请选择如何解决冲突。",
          "filesCount_other": "检测到 {{count}} 个冲突文件",
          "restoreAsCopy": "恢复为新副本（安全默认）",
          "restoreAsCopyDesc": "恢复为单独的世界副本，你当前的本地世界保持安全、不受影响。",
          "overwriteLocal": "覆盖本地世界",
          "overwriteLocalDesc": "用备份版本完全替换本地世界。",
          "overwriteLocalPack": "覆盖本地包",
          "overwriteLocalPackDesc": "用备份版本完全替换本地包文件。",
          "overwriteLocalSkin": "覆盖本地皮肤",
          "overwriteLocalSkinDesc": "用备份版本完全替换本地皮肤。",
          "skip": "跳过",
          "skipDesc": "保留当前的本地世界，不恢复它。",
          "skipPack": "跳过包",
          "skipPackDesc": "保留当前的本地包，不恢复它。",
          "skipSkin": "跳过皮肤",
          "skipSkinDesc": "保留当前的本地皮肤，不恢复它。",
          "apply": "应用并恢复"
        }
      },
      "toggle": {
        "title": "包含在云备份中",
        "hint": "选择云备份是否包含此项目。此设置优先于按类型的设置。",
        "never": "尚未备份",
        "backedUp": "已备份 {{when}}",
        "outdated": "更改尚未备份 · 上次备份 {{when}}",
        "versionHistory": "版本历史",
        "versionHistoryHint": "查看并恢复较早备份的版本",
        "saveFailed": "无法保存该设置。"
      }
    },
    "accountTitle": "账户",
    "accountDesc": "你的账户会让所有设备上的配置和设置保持一致。",
    "accountUnavailableTitle": "账户功能不可用",
    "signedInAs": "已登录为 {{name}}",
    "notSignedIn": "未登录",
    "manageAccount": "管理账户",
    "syncMetadataTitle": "云同步（仅元数据）",
    "syncUnavailableTitle": "云同步不可用",
    "sync": "云同步",
    "syncDesc": "自动将附加包配置和资源包元数据同步到你的云账户，并在应用启动时拉取最新的云端数据。",
    "signInToEnable": "登录后即可启用此功能。",
    "statusOnline": "云端状态：在线",
    "statusDisabled": "云端状态：已停用",
    "uploading_one": "正在上传 {{count}} 项待同步更改",
    "uploading_other": "正在上传 {{count}} 项待同步更改",
    "lastSynced": "上次同步：{{date}}",
    "syncProfiles": "同步附加包配置",
    "syncProfilesDesc": "将你的附加包配置备份并同步到云端。",
    "syncPacks": "同步包",
    "syncPacksDesc": "将包的元数据备份并同步到云端（附加包、资源包和行为包）。",
    "syncFrequency": "同步频率",
    "syncFrequencyDesc": "选择应用何时将数据与云端同步。所有间隔选项在应用启动时也会同步。",
    "syncTrigger": {
      "onEachEdit": "每次编辑时",
      "onStartupOnly": "仅在启动时",
      "every15m": "每 15 分钟",
      "every30m": "每 30 分钟",
      "every1h": "每 1 小时",
      "every2h": "每 2 小时"
    },
    "gate": {
      "title": "登录以使用云端",
      "description": "登录你的 Tessaline 账户，即可在设备间同步附加包配置和包元数据，并设置云备份。",
      "signInButton": "登录"
    }
  },
  "language": {
    "fallbackMessage": "未找到翻译文件，已改用英语",
    "failedChange": "切换语言失败",
    "title": "语言",
    "description": "界面语言。包和世界中的文本保持其原有语言。",
    "systemOption": "系统语言",
    "note": "来自游戏文件的消息将按原样显示。"
  },
  "title": "设置",
  "subtitle": "按你的喜好设置 Tessaline",
  "notAvailableInBuild": "此版本尚未提供应用的这一部分。",
  "tabs": {
    "appearance": "外观",
    "installation": "安装",
    "skinEditor": "皮肤编辑器",
    "updates": "更新",
    "cloud": "云端",
    "directories": "文件夹",
    "language": "语言",
    "about": "关于"
  },
  "appearance": {
    "title": "外观",
    "description": "选择界面的外观。更改会立即生效。",
    "interfaceStyle": "界面风格",
    "interfaceStyleDesc": "应用的整体外观。",
    "workshop": "工坊",
    "classic": "经典",
    "bedrock": "Bedrock",
    "accentColor": "强调色",
    "accentColorDesc": "用于当前风格中的高亮、按钮和选中项。",
    "accentOptions": {
      "green": "绿色",
      "brown": "棕色",
      "blue": "蓝色",
      "red": "红色",
      "violet": "紫色"
    },
    "colorMode": "颜色模式",
    "colorModeDesc": "跟随系统，或始终使用深色或浅色。",
    "colorModeOptions": {
      "system": "系统",
      "dark": "深色",
      "light": "浅色"
    },
    "interfaceSize": "界面大小",
    "interfaceSizeDesc": "让文字和控件变小或变大。",
    "interfaceSizeNames": {
      "compact": "紧凑",
      "default": "默认",
      "comfortable": "宽松"
    },
    "interfaceSizeReset": "重置",
    "interfaceSizeError": "无法更改界面大小。",
    "emberCompanion": "小猫 Ember",
    "emberCompanionDesc": "一只住在 Bedrock 主题里的小猫。她会探索应用、打盹、玩耍，并对你的操作做出反应。摸摸她、点点她的鼻子，或者把她抱起来吧。",
    "holidayDecorations": "节日装饰",
    "holidayDecorationsDesc": "冬季假期期间，标题栏和 Marketplace 按钮上会有积雪，Ember 也会戴上节日帽子。显示时间为 12 月 1 日至 1 月 6 日。"
  },
  "installation": {
    "title": "安装",
    "description": "安装资源包、附加包和世界时的行为。",
    "moveSourceToTrash": {
      "label": "将已安装的文件移到回收站",
      "description": "安装成功后，将源文件移到回收站。"
    },
    "downgradeBehavior": "旧版本",
    "downgradeBehaviorDesc": "安装会用旧版本替换某个包时的处理方式。",
    "downgradeBehaviorOptions": {
      "ask": "每次询问",
      "allow": "始终允许"
    },
    "historyRetention": "安装记录",
    "historyRetentionDesc": "安装页面的记录保留多少次安装。",
    "historyRetentionOptions": {
      "10": "10 条",
      "25": "25 条",
      "50": "50 条",
      "100": "100 条",
      "200": "200 条"
    },
    "historyRetentionCustom": "{{count}} 条"
  },
  "skinEditor": {
    "title": "皮肤编辑器",
    "description": "皮肤页面中皮肤编辑器的默认设置。",
    "canvasSection": "画布",
    "editingSection": "编辑",
    "recentSection": "最近项目",
    "defaultView": "默认视图",
    "defaultViewDesc": "编辑器打开时使用的视图。",
    "defaultViewOptions": {
      "2d": "纹理",
      "3d": "模型"
    },
    "showGrid": "像素网格",
    "showGridDesc": "打开编辑器时在纹理上显示网格。",
    "gridColor": "网格颜色",
    "gridColorOptions": {
      "white": "白色",
      "black": "黑色"
    },
    "gridStyle": "网格强度",
    "gridStyleOptions": {
      "subtle": "淡",
      "normal": "普通",
      "strong": "浓"
    },
    "canvasTheme": "画布背景",
    "canvasThemeDesc": "透明像素后面的棋盘格。",
    "canvasThemeOptions": {
      "light": "浅色",
      "dark": "深色"
    },
    "previewBackground": "预览背景",
    "previewBackgroundOptions": {
      "transparent": "透明",
      "dark": "深色",
      "light": "浅色"
    },
    "historyLimit": "撤销历史",
    "historyLimitDesc": "每个皮肤可以撤销的步数。",
    "historySteps": "{{count}} 步",
    "autosaveDelay": "自动保存",
    "autosaveDelayDesc": "更改后多快保存你的工作。",
    "autosaveDelayOptions": {
      "fast": "快",
      "normal": "普通",
      "relaxed": "从容"
    },
    "recentSkinsLimit": "最近的皮肤",
    "recentSkinsLimitDesc": "编辑器记住的最近打开的皮肤数量。",
    "recentSkinsCount": "{{count}} 个",
    "clearRecent": "清除最近列表",
    "clearRecentDesc": "清除最近打开的皮肤或最近使用的颜色。",
    "clearRecentSkins": "清除皮肤",
    "clearRecentColors": "清除颜色",
    "recentSkinsCleared": "已清除最近的皮肤",
    "recentColorsCleared": "已清除最近的颜色",
    "reset": "重置偏好设置",
    "resetDesc": "将皮肤编辑器的所有偏好设置恢复为默认值。",
    "resetButton": "恢复默认值",
    "resetDone": "已重置皮肤编辑器偏好设置",
    "saveFailed": "无法保存皮肤编辑器设置。请重试。"
  },
  "updates": {
    "title": "更新",
    "description": "Tessaline 如何保持最新。",
    "autoDownload": "自动下载更新",
    "autoDownloadDesc": "新版本会在后台下载，并在你选择时安装。",
    "autoDownloadOpts": {
      "on": "开",
      "off": "关"
    }
  },
  "directories": {
    "title": "游戏文件夹",
    "description": "Tessaline 显示其中包和世界的 Minecraft 文件夹。",
    "warning": "仅当 Minecraft 将数据保存在其他位置时才更改这些文件夹。不再列出的文件夹中的内容将不会显示。",
    "primary": "主要",
    "shared": "共享",
    "profile": "个人",
    "loading": "正在加载文件夹...",
    "none": "未找到游戏文件夹。",
    "open": "打开文件夹",
    "change": "更改",
    "chooseFolder": "选择文件夹",
    "remove": "移除",
    "removeNamed": "移除 {{path}}",
    "addFolders": "添加文件夹",
    "resetToDefault": "恢复默认",
    "unavailableTitle": "游戏文件夹不可用"
  },
  "about": {
    "title": "关于",
    "version": "版本 {{version}}",
    "description": "Tessaline 管理这台电脑上 Minecraft: Bedrock Edition 的资源包、附加包、世界和皮肤。",
    "changelog": "更新日志",
    "community": "社区",
    "legal": "法律信息",
    "read": "阅读",
    "feedback": {
      "title": "分享反馈",
      "description": "告诉我们哪些地方做得好、哪些可以改进。只需不到一分钟。",
      "openButton": "发送反馈",
      "formTitle": "分享你的反馈",
      "formDescription": "为你的体验打分，并可选择添加评论。",
      "ratingPrompt": "你会给 Tessaline 打几分？",
      "starLabel_one": "{{count}} 星",
      "starLabel_other": "{{count}} 星",
      "commentLabel": "补充说明（可选）",
      "commentPlaceholder": "你喜欢的、不喜欢的，或希望接下来看到的...",
      "counter": "{{count}} / 1200",
      "submit": "提交反馈",
      "chooseRating": "提交前请先选择星级评分。",
      "thanks": "感谢你的反馈！",
      "error": "错误：{{error}}"
    },
    "discord": "Discord 社区",
    "discordDesc": "加入我们的社区服务器，分享作品、获取帮助并了解新功能。",
    "joinDiscord": "加入 Discord",
    "kofi": "支持本项目",
    "kofiDesc": "Tessaline 利用业余时间开发。一点小小的捐助就能帮助它继续下去。",
    "supportButton": "捐助",
    "privacyPolicy": "隐私政策",
    "privacyPolicyDesc": "Tessaline 存储和发送哪些数据，以及原因。",
    "terms": "服务条款",
    "termsDesc": "使用 Tessaline 及其在线服务的条款。"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "加载中...",
  "cancel": "取消",
  "selectAll": "全选",
  "deselectAll": "取消全选",
  "close": "关闭",
  "saving": "正在保存...",
  "enabled": "已启用",
  "disabled": "已停用",
  "signIn": "登录",
  "refresh": "刷新",
  "select": "选择",
  "clear": "清除",
  "dismiss": "忽略",
  "delete": "删除",
  "tryAgain": "重试",
  "peekInside": "查看内容",
  "openFolder": "打开文件夹",
  "prev": "上一页",
  "next": "下一页",
  "showingRange": "第 {{first}}–{{last}} 项，共 {{total}} 项",
  "failedDismissCloudMetadata": "无法忽略云端元数据：{{error}}",
  "exportedFailed": "已导出 {{exported}} 个，失败 {{failed}} 个",
  "save": "保存",
  "rename": "重命名",
  "manage": "管理",
  "collapse": "收起",
  "expand": "展开",
  "on": "开",
  "off": "关",
  "yes": "是",
  "no": "否",
  "unknown": "未知",
  "error": "错误",
  "unexpectedError": "意外错误",
  "duplicate": "复制",
  "discard": "放弃更改",
  "applying": "正在应用...",
  "doNotApply": "不应用",
  "applySubset": "应用已安装的包",
  "reset": "重置",
  "createAccount": "创建账户",
  "verifyAndSignIn": "验证代码并前往登录",
  "usedEmailLink": "我已使用邮件中的链接，前往登录",
  "resendVerification": "重新发送验证邮件",
  "backToCreateAccount": "返回创建账户",
  "iveVerifiedEmail": "我已验证邮箱",
  "useDifferentAccount": "使用其他账户",
  "backToSignIn": "返回登录",
  "sendResetEmail": "发送重置邮件",
  "resetPassword": "重置密码",
  "show": "显示",
  "hide": "隐藏",
  "signOut": "退出登录",
  "resendEmail": "重新发送邮件",
  "uploading": "正在上传...",
  "saveChanges": "保存更改",
  "resendCode": "重新发送验证码",
  "sendNewCode": "发送新验证码",
  "sendVerificationCode": "发送验证码",
  "verifyAndUpdate": "验证并更新",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "断开连接"
} satisfies TranslationTree;

export const colorPicker = {
  "open": "选择颜色",
  "area": "饱和度和亮度",
  "hue": "色相",
  "hex": "十六进制颜色",
  "red": "红",
  "green": "绿",
  "blue": "蓝"
} satisfies TranslationTree;

export const button = {
  "export": "导出",
  "delete": "删除",
  "dismissBoth": "全部忽略",
  "removeDismiss": "移除 / 忽略",
  "removeBoth": "全部移除",
  "removeAll": "全部移除",
  "peekRp": "查看资源包",
  "peekBp": "查看行为包",
  "openRpFolder": "打开资源包文件夹",
  "openBpFolder": "打开行为包文件夹",
  "exportMcpack": "导出为 .mcpack",
  "removeAddon": "移除附加包",
  "removeDismissAddon": "移除 / 忽略附加包",
  "dismissFromCloud": "从云端忽略",
  "createWorld": "创建世界",
  "creating": "正在创建...",
  "exportMcworld": "导出为 .mcworld",
  "openFolder": "打开文件夹",
  "removeWorld": "移除世界",
  "savePacks": "保存包",
  "saveSettings": "保存设置",
  "newProfile": "新建",
  "applyToWorld": "应用到世界",
  "createProfile": "创建配置方案",
  "addPacksToProfile": "添加包",
  "editPacks": "编辑包",
  "removeFromProfile": "从配置方案中移除",
  "applyProfile": "应用配置方案",
  "addPacks_other": "添加 {{count}} 个包",
  "updateSelection": "更新选择"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "关闭通知",
  "failedScanAddons": "扫描附加包失败：{{error}}",
  "failedScanWorlds": "扫描世界失败：{{error}}",
  "failedStartProviderSignIn": "无法开始提供商登录。",
  "continueSignInBrowser": "请在浏览器中继续登录 {{provider}}。",
  "couldNotStartRestoreOnboarding": "无法开始恢复：{{error}}",
  "byosBackupFailedTitle": "云备份失败",
  "byosBackupFailedReauth": "你与 {{provider}} 的连接已过期，因此计划的备份没有运行。请重新连接以继续保护你的内容。",
  "byosBackupFailedQuota": "你的 {{provider}} 存储空间已满，因此无法保存计划的备份。请释放空间或调整备份内容。",
  "byosBackupFailedGeneric": "计划的备份失败：{{message}} 我们会自动重试。打开 设置 → 云端 查看详情。",
  "byosBackupFailedAction": "打开备份设置",
  "cloudSyncEnabled": "云同步功能现已启用。",
  "controlSyncSettings": "管理同步设置",
  "cloudSyncReminderDesc": "在设备之间自动同步你的附加包配置和包元数据。",
  "failedLoadSettings": "无法加载设置：{{error}}",
  "failedLoadPaths": "无法加载游戏文件夹：{{error}}",
  "failedOpenDialog": "无法打开文件夹选择器：{{error}}",
  "settingSaveFailed": "设置未能保存，已恢复之前的值。",
  "settingSaveFailedWithError": "设置未能保存：{{error}}",
  "themeSwitched": "已切换到 {{variant}}",
  "accentSwitched": "强调色已设为 {{accent}}",
  "languageChanged": "语言已更改为 {{language}}",
  "directoryUpdated": "游戏文件夹已更新",
  "directoriesAdded": "已添加游戏文件夹：{{count}}",
  "directoryAlreadyListed": "该文件夹已在列表中。",
  "directoryRemoved": "游戏文件夹已移除",
  "pathsReset": "游戏文件夹已恢复默认",
  "cloudSyncToggled": "云同步：{{status}}",
  "cloudSyncDisabledAllOff": "云同步已停用：所有同步类别均已关闭",
  "profileSyncToggled": "附加包配置同步：{{status}}",
  "packSyncToggled": "包同步：{{status}}",
  "syncFrequencySet": "云同步频率已设为 {{val}}",
  "genericError": "出了点问题。请重试。",
  "removedAddon": "已移除“{{name}}”",
  "failedRemoveAddon": "无法移除附加包：{{error}}",
  "dismissedFromCloud": "已从云端忽略“{{name}}”",
  "dismissedCloudAddon": "已忽略云端附加包“{{name}}”",
  "dismissedCloudMetadata_one": "已忽略“{{name}}”的 {{count}} 条云端元数据",
  "dismissedCloudMetadata_other": "已忽略“{{name}}”的 {{count}} 条云端元数据",
  "removedLocalPack_one": "已移除“{{name}}”的本地包",
  "removedLocalPack_other": "已移除“{{name}}”的本地包",
  "failedRemoveLocalPack_one": "无法移除“{{name}}”的 {{count}} 个本地包",
  "failedRemoveLocalPack_other": "无法移除“{{name}}”的 {{count}} 个本地包",
  "partiallyRemoved": "已部分移除“{{name}}”",
  "exportedAddon": "已导出“{{name}}”",
  "failedExport": "导出失败：{{error}}",
  "cloudOnlyCannotExport": "仅存在于云端的项目未安装在本机，无法导出。",
  "exportedPacks_one": "已导出 {{count}} 个包",
  "exportedPacks_other": "已导出 {{count}} 个包",
  "skippedCloudOnlyExport_one": "导出时跳过了 {{count}} 个仅云端项目。",
  "skippedCloudOnlyExport_other": "导出时跳过了 {{count}} 个仅云端项目。",
  "bulkExportFailed": "批量导出失败：{{error}}",
  "removedAddons_one": "已移除 {{count}} 个附加包",
  "removedAddons_other": "已移除 {{count}} 个附加包",
  "failedRemoveAddons_one": "无法移除 {{count}} 个附加包",
  "failedRemoveAddons_other": "无法移除 {{count}} 个附加包",
  "copiedToClipboard": "已复制到剪贴板",
  "failedCopyToClipboard": "无法复制到剪贴板",
  "worldSettingsSaved": "世界设置已保存",
  "failedSaveWorldSettings": "无法保存设置：{{error}}",
  "worldCreated": "世界已创建",
  "failedCreateWorld": "无法创建世界：{{error}}",
  "renamedWorld": "已将世界重命名为“{{name}}”",
  "failedRenameWorld": "无法重命名世界：{{error}}",
  "updatedWorldPacks": "已更新“{{name}}”的包",
  "failedUpdateWorldPacks": "无法更新包：{{error}}",
  "exportedWorld": "已导出“{{name}}”",
  "exportedWorlds_other": "已导出 {{count}} 个世界",
  "removedWorld": "已移除世界“{{name}}”",
  "failedRemoveWorld": "无法移除世界：{{error}}",
  "removedWorlds_other": "已移除 {{count}} 个世界",
  "failedRemoveWorlds_other": "有 {{count}} 个世界无法移除",
  "noValidFiles": "未找到有效的附加包文件或文件夹。支持：.mcpack、.mcaddon、.mcworld、.mctemplate、.zip 或文件夹",
  "unableToReadDroppedFiles": "无法读取拖入文件的路径。请改为点击浏览。",
  "profileCreated": "已创建配置方案“{{name}}”",
  "profileSaved": "已保存配置方案“{{name}}”",
  "failedSaveProfile": "无法保存配置方案：{{error}}",
  "duplicatedProfile": "已复制为“{{name}}”",
  "failedDuplicateProfile": "无法复制配置方案：{{error}}",
  "profileDeleted": "已删除配置方案“{{name}}”",
  "failedDeleteProfile": "无法删除配置方案：{{error}}",
  "failedApplyProfile": "无法应用配置方案：{{error}}",
  "failedRefreshProfiles": "无法刷新配置方案：{{error}}",
  "backupNoItemsChosen": "请至少选择一个要备份的项目。",
  "backupScopeMinRequired": "必须至少保留一个备份类别处于选中状态",
  "byosBackupDone": "备份完成。",
  "byosBackupNotRun": "备份未运行：{{message}}",
  "byosBackupPartial": "备份已完成，但有些文件无法上传。下次会再试。",
  "byosBackupUpToDate": "没有新的内容需要备份。你的备份已是最新。",
  "byosSwitchBlockedWhileRunning": "正在进行备份或恢复。请等待其完成后再更换服务商。",
  "failedDisconnectProvider": "无法断开服务商：{{error}}",
  "failedFetchBackupStatus": "无法获取备份状态：{{error}}",
  "errorWithText": "错误：{{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "更新完成！",
  "checking": "正在检查更新…",
  "available": "有可用更新 (v{{version}})",
  "downloading": "正在下载 {{percent}}%",
  "readyToInstall": "可以安装 v{{version}}",
  "failed": "更新失败",
  "upToDate": "已是最新版本",
  "viewChangelog": "查看更新日志",
  "restartToInstall": "重启以安装",
  "downloadUpdate": "下载更新",
  "downloadAgain": "重新下载",
  "checkForUpdates": "检查更新",
  "failedBanner": "我们无法检查或安装更新。如果有更新的版本，请从网站安装。",
  "openWebsite": "打开网站",
  "dismiss": "关闭"
} satisfies TranslationTree;

export const greeting = {
  "morning": "早上好",
  "afternoon": "下午好",
  "evening": "晚上好"
} satisfies TranslationTree;

export const time = {
  "justNow": "刚刚",
  "minutesAgo": "{{count}} 分钟前",
  "hoursAgo": "{{count}} 小时前",
  "daysAgo": "{{count}} 天前"
} satisfies TranslationTree;

export const days = {
  "sunday": "星期日",
  "monday": "星期一",
  "tuesday": "星期二",
  "wednesday": "星期三",
  "thursday": "星期四",
  "friday": "星期五",
  "saturday": "星期六"
} satisfies TranslationTree;

export const type = {
  "resource": "资源",
  "behavior": "行为",
  "skin": "皮肤",
  "world": "世界",
  "resourcePack": "资源包",
  "behaviorPack": "行为包"
} satisfies TranslationTree;

export const stat = {
  "addons": "附加包",
  "resourcePacks": "资源包",
  "behaviorPacks": "行为包",
  "worlds": "世界",
  "totalSize": "总大小",
  "days": "第 {{count}} 天",
  "inGameDay": "游戏内天数",
  "lastPlayedAgo": "上次游玩：{{when}}"
} satisfies TranslationTree;

export const quickActions = {
  "installAddon": "安装附加包",
  "importMcaddon": "导入 .mcaddon 文件",
  "settings": "设置",
  "configurePaths": "配置路径和主题"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "最近修改",
  "viewAll": "查看全部",
  "quickActions": "快捷操作",
  "storage": "存储",
  "itemSummary": "共有 {{count}} 个项目，总计 {{size}}",
  "byosAttention": "在此问题解决之前，你的内容可能不会被备份。"
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "还没有项目",
  "noItemsYetDesc": "安装一些附加包或创建世界后即可在这里看到。",
  "addonScanFailed": "无法加载你的附加包",
  "addonScanFailedDesc": "扫描时出现问题。请在设置中检查 Minecraft 路径，然后重试。",
  "noMatchingAddons": "没有匹配的附加包",
  "tryDifferentSearch": "试试其他搜索词。",
  "noAddonsFound": "未找到附加包",
  "noAddonsFoundDesc": "请在“安装”页面安装附加包，或在设置中检查 Minecraft 路径。",
  "noWorldsFound": "未找到世界",
  "noWorldsFoundDesc": "请在 Minecraft 中创建世界，或在设置中检查 Minecraft 路径。",
  "noMatchingWorlds": "没有匹配的世界",
  "noPacksFound": "未找到包",
  "noPacksFoundDesc": "请先通过安装页面安装包。",
  "noPacksMatch": "没有匹配的包",
  "tryAdjustingFilters": "请尝试调整筛选条件。",
  "noProfilesYet": "还没有配置方案",
  "clickNewProfile": "点击“新建”创建一个配置方案。",
  "noProfilesMatch": "没有匹配的配置方案",
  "noPacksAdded": "尚未添加包。点击“添加包”加入资源包和行为包。",
  "noProfileSelected": "未选择配置方案",
  "noProfileSelectedDesc": "从列表中选择一个配置方案，或新建一个，把资源包和行为包归到一起。",
  "createWorldFirst": "请先创建一个世界。"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "最小化",
  "maximize": "最大化",
  "close": "关闭",
  "clickToViewDetails": "点击查看详情",
  "selectMultipleAddons": "选择多个附加包",
  "exitSelectionMode": "退出选择模式",
  "dismissFromCloud": "从云端忽略",
  "protectedInBackup": "已受备份保护",
  "exportSelected": "导出所选项",
  "deleteSelected": "删除所选项",
  "memoryTier": "内存等级",
  "clickToCopy": "点击复制",
  "selectMultipleWorlds": "选择多个世界",
  "exitSelectionModeWorlds": "退出选择模式",
  "editUsername": "编辑用户名",
  "saveUsername": "保存用户名"
} satisfies TranslationTree;

export const tabs = {
  "all": "全部",
  "addons": "附加包",
  "resourcePacks": "资源包",
  "behaviorPacks": "行为包"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "“{{page}}”页面尚未完成",
  "notBuiltDesc": "Tessaline 的这一部分仍在建设中，将在以后的版本中出现在这里。",
  "account": "账户",
  "loadFailed": "无法加载此页面",
  "addonsTitle": "附加包",
  "addonsSubtitle": "浏览和管理已安装的附加包",
  "worldsTitle": "世界",
  "worldsSubtitle": "浏览和管理你的 Minecraft 基岩版世界",
  "profilesTitle": "配置方案"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "搜索",
  "addonsTab": "搜索附加包",
  "resourcePacks": "搜索资源包",
  "behaviorPacks": "搜索行为包",
  "worlds": "搜索世界...",
  "packs": "搜索包...",
  "filterFiles": "筛选文件...",
  "profiles": "搜索配置方案..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "查看内容",
  "fileCount_other": "{{count}} 个文件",
  "truncated": "· 仅显示前 10,000 项",
  "loading": "正在加载内容…",
  "openFolder": "打开文件夹",
  "openFile": "打开",
  "closePreview": "关闭预览",
  "expandAll": "全部展开",
  "collapseAll": "全部折叠",
  "emptyFolder": "此附加包文件夹为空。",
  "couldNotRead": "无法读取附加包内容。",
  "noFilesMatch": "没有与“{{search}}”匹配的文件",
  "noPreview": "此文件无法预览。",
  "linesCount_other": "{{count}} 行",
  "previewTruncated": "预览已截断：文件大于 512 KB。",
  "formatCode": "格式化代码",
  "showRaw": "显示原始代码",
  "findInCode": "在代码中查找 (Ctrl+F)",
  "findPlaceholder": "在文件中查找…",
  "noMatches": "无匹配项",
  "previousMatch": "上一个匹配项 (Shift+Enter)",
  "nextMatch": "下一个匹配项 (Enter)",
  "wrap": "启用自动换行",
  "unwrap": "停用自动换行",
  "copyCode": "复制代码",
  "copied": "已复制！"
} satisfies TranslationTree;

export const badge = {
  "dev": "开发",
  "addon": "附加包",
  "rpBp": "资源 + 行为",
  "rpAndBp": "资源包 + 行为包",
  "typePack": "{{type}}包",
  "cloudOnly": "仅云端",
  "notInstalled": "未安装在此电脑上",
  "partiallyInstalled": "部分安装",
  "partOfAddon": "属于附加包",
  "resourcePackShort": "资源",
  "behaviorPackShort": "行为",
  "verified": "已验证",
  "unverified": "未验证"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "无描述",
  "noDescriptionAvailable": "暂无描述。",
  "profileName": "例如：生存强化、PvP 设置...",
  "profileDescription": "说明这个配置方案的用途...",
  "yourName": "你的名字",
  "username": "用户名",
  "email": "you@example.com",
  "password": "至少 8 个字符",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} 或用户名",
  "yourPassword": "你的密码",
  "digitCode": "6 位验证码",
  "newPassword": "至少 8 个字符",
  "currentPassword": "你当前的密码",
  "enterCode": "输入验证码"
} satisfies TranslationTree;

export const metadata = {
  "created": "创建于：{{date}}",
  "updated": "更新于：{{date}}"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v",
  "size": "大小",
  "version": "版本",
  "type": "类型",
  "modified": "修改时间",
  "pack": "包",
  "uuid": "UUID",
  "manifestFormat": "清单格式",
  "modules": "模块",
  "authors": "作者",
  "license": "许可证",
  "homepage": "主页",
  "generatedWith": "生成工具",
  "packScope": "包范围",
  "seed": "种子",
  "worldType": "世界类型",
  "folderName": "文件夹名称",
  "gameVersion": "游戏版本",
  "baseGameVersion": "基础游戏版本",
  "experiments": "实验性玩法",
  "loadedInCreative": "曾以创造模式打开",
  "inGameTime": "游戏内时间",
  "lastPlayed": "上次游玩"
} satisfies TranslationTree;

export const detail = {
  "linkedWith": "已与 {{name}}（{{type}}）关联",
  "cloudOnlyInfo": "此包存在于你的云端元数据中，但未安装在这台电脑上。",
  "minecraftVersion": "Minecraft",
  "minecraftVersionValue": "{{version}} 或更高版本",
  "modifiedAgo": "修改于{{time}}",
  "subpacks": "子包（{{count}}）",
  "usedInWorlds": "用于 {{count}} 个世界",
  "usedInWorlds_one": "用于 {{count}} 个世界",
  "usedInWorlds_other": "用于 {{count}} 个世界",
  "notActiveInWorlds": "目前未在任何世界中启用。",
  "activeInGlobalResources": "此包已在全局资源中启用"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "技术详情",
  "gameMode": "游戏模式",
  "difficulty": "难度",
  "requireResourcePacks": "要求资源包",
  "spawnX": "出生点 X",
  "spawnY": "出生点 Y",
  "spawnZ": "出生点 Z",
  "cheatsEnabled": "已启用作弊",
  "worldSettings": "世界设置",
  "gameRules": "游戏规则",
  "cheats": "作弊",
  "achievements": "成就",
  "generatorOld": "旧版",
  "generatorInfinite": "无限",
  "generatorFlat": "平坦",
  "generatorUnknown": "未知",
  "experimentsCount": "已启用 {{count}} 项",
  "experimentsNone": "无",
  "activePacks": "已启用的包（{{count}}）",
  "managePacks": "为此世界添加或移除包",
  "noActivePacks": "没有已启用的包",
  "rpCount_other": "🎨 {{count}} 个资源包",
  "bpCount_other": "⚙️ {{count}} 个行为包",
  "achievementsDisabled": "成就已禁用",
  "achievementsEnabled": "成就已启用",
  "basic": "基本",
  "worldName": "世界名称",
  "myWorldOptional": "我的世界（可选）",
  "myWorldDefault": "我的世界",
  "seed": "种子",
  "random": "随机",
  "worldType": "世界类型",
  "gameplay": "玩法",
  "options": "选项",
  "enableCheats": "启用作弊",
  "showCoordinates": "显示坐标",
  "startWithMap": "开局携带地图",
  "bonusChest": "奖励箱"
} satisfies TranslationTree;

export const modal = {
  "leaveUnsavedBody": "个人资料的更改尚未保存。要离开此页面并丢弃更改吗？",
  "leaveWithoutSaving": "不保存并离开",
  "stayOnPage": "留在此页面",
  "exitConfirmTitle": "正在备份或恢复",
  "exitConfirmBody": "云备份或恢复操作正在进行。现在退出可能会中断文件操作，导致数据不完整或损坏。确定要退出吗？",
  "exitCancel": "继续运行",
  "exitForce": "仍然退出",
  "restoreCloudBackupsTitle": "在此设备上恢复你的云备份",
  "restoreCloudBackupsBody1": "我们找到了 <strong>{{provider}}</strong> 的现有备份设置。",
  "restoreCloudBackupsBody2": "连接 {{provider}} 以继续，然后我们将打开恢复中心...",
  "remindMeLater": "稍后提醒我",
  "noNever": "不，永不",
  "openingSignIn": "正在打开 {{provider}} 登录...",
  "restoreFrom": "从 {{provider}} 恢复",
  "areYouSure": "确定吗？",
  "changeDirectoryWarning": "更改游戏文件夹会改变 Tessaline 显示和管理的包和世界。要继续吗？",
  "removeDirectoryWarning": "停止扫描 {{path}}？文件夹中的内容不会被删除。",
  "removeAddonTitle": "移除附加包",
  "dismissCloudAddonTitle": "忽略云端附加包",
  "removeAddonBody": "确定要移除“{{name}}”吗？包文件将被移到回收站。",
  "dismissCloudAddonBody": "确定要忽略“{{name}}”吗？这会从云端移除元数据卡片，但不会影响本地文件。",
  "dismissBothCloudBody": "确定要从云端忽略“{{name}}”并移除本地包吗？这会从云端移除元数据卡片，并将包文件移到回收站。",
  "removeDismissMixedBody": "确定要移除或忽略所选项目吗？本地文件将被移到回收站，云端元数据条目将被移除。",
  "removeBothLocalBody": "确定要移除“{{name}}”的两个本地包吗？包文件将被移到回收站。",
  "removeAddonsTitle_one": "移除 {{count}} 个附加包",
  "removeAddonsTitle_other": "移除 {{count}} 个附加包",
  "bulkRemoveBody_one": "确定要移除 {{count}} 个附加包吗？所选附加包的文件将全部移到回收站。",
  "bulkRemoveBody_other": "确定要移除 {{count}} 个附加包吗？所选附加包的文件将全部移到回收站。",
  "createNewWorld": "创建新世界",
  "manageWorldPacksTitle": "管理世界包",
  "removeWorld": "移除世界",
  "removeWorldBody": "确定要移除 <strong>{{name}}</strong> 吗？世界文件将被移到回收站。",
  "removeWorlds_other": "移除 {{count}} 个世界",
  "removeWorldsBody_other": "确定要移除 <strong>{{count}} 个世界</strong>吗？所选世界的所有文件将被移到回收站。",
  "deleteProfileTitle": "删除配置方案",
  "deleteProfileBody": "确定要删除 {{name}} 吗？此操作无法撤销。",
  "applyProfileTitle": "将配置方案应用到世界",
  "applyProfileBody": "将 {{name}} 应用到一个世界。该世界当前的资源包和行为包将被替换。",
  "applyProfileSummary": "将应用 {{rpCount}} 个资源包和 {{bpCount}} 个行为包。",
  "missingPacksTitle": "部分包未安装",
  "missingPacksBody": "{{name}} 包含此电脑上未安装的包。如果继续，只会将已安装的包应用到世界。",
  "addPacksTitle": "向配置方案添加包",
  "disconnectProvider": "断开 {{provider}}",
  "disconnectProviderDesc": "要在所有已登录的设备上断开 {{provider}} 吗？除非你在下方选择删除，否则云端备份会保留。",
  "switchProvider": "切换到 {{provider}}",
  "switchProviderConfirm": "切换服务商",
  "switchProviderDesc": "从 {{oldProvider}} 切换到 {{newProvider}} 会断开 {{oldProvider}}，并在 {{newProvider}} 上重新开始备份。除非你在下方删除，否则已有的 {{oldProvider}} 备份保持不变。这会更改所有已登录设备上的连接。",
  "switchProviderDeleteRemote": "同时删除我在 {{provider}} 上的 Tessaline 备份"
} satisfies TranslationTree;

export const bulk = {
  "selected": "已选择 {{count}} 项",
  "noneSelected": "未选择",
  "exportSelected": "将所选世界导出到文件夹",
  "deleteSelected": "删除所选世界"
} satisfies TranslationTree;

export const sort = {
  "date": "日期",
  "size": "大小",
  "name": "名称",
  "newestFirst": "最新优先",
  "oldestFirst": "最早优先",
  "largestFirst": "最大优先",
  "smallestFirst": "最小优先",
  "aToZ": "A → Z",
  "zToA": "Z → A",
  "prefix": "排序：",
  "newest": "最新",
  "oldest": "最早",
  "largest": "最大",
  "smallest": "最小"
} satisfies TranslationTree;

export const gameMode = {
  "survival": "生存",
  "creative": "创造",
  "adventure": "冒险",
  "spectator": "旁观",
  "hardcore": "极限"
} satisfies TranslationTree;

export const difficulty = {
  "peaceful": "和平",
  "easy": "简单",
  "normal": "普通",
  "hard": "困难"
} satisfies TranslationTree;

export const gameRules = {
  "groupGeneral": "世界常规设置",
  "groupSpawn": "世界出生点",
  "groupPlayer": "玩家与玩法",
  "groupCombat": "战斗与伤害",
  "groupEnvironment": "世界与环境机制",
  "groupCheatsMaster": "总开关",
  "groupCycles": "环境与循环",
  "groupCommands": "玩法与命令",
  "groupAdvanced": "高级参数",
  "showCoordinates": "显示坐标",
  "immediateRespawn": "立即重生",
  "pvp": "友军伤害",
  "fallDamage": "摔落伤害",
  "fireDamage": "火焰伤害",
  "drowningDamage": "溺水伤害",
  "fireSpreads": "火焰蔓延",
  "tntExplodes": "TNT 爆炸",
  "mobLoot": "生物战利品",
  "naturalRegeneration": "自然恢复",
  "tileDrops": "方块掉落",
  "respawnBlocksExplode": "重生方块爆炸",
  "daylightCycle": "昼夜更替",
  "weatherCycle": "天气更替",
  "mobSpawning": "生物生成",
  "mobGriefing": "生物破坏",
  "entityDrops": "实体掉落",
  "keepInventory": "保留物品栏",
  "commandBlocks": "命令方块",
  "educationFeatures": "Minecraft 教育版功能",
  "randomTickSpeed": "随机刻速度",
  "max4096": "最大 4096"
} satisfies TranslationTree;

export const warning = {
  "achievementsDisabled": "成就将被禁用",
  "achievementsDisabledCreative": "切换到创造模式将永久禁用此世界的成就。",
  "achievementsDisabledCheats": "启用作弊将永久禁用此世界的成就。"
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "世界名称不能超过 50 个字符。",
  "worldNameChars": "世界名称包含无效字符。",
  "profileNameRequired": "请填写配置方案名称"
} satisfies TranslationTree;

export const status = {
  "unsaved": "未保存",
  "unsavedParen": "（未保存）",
  "installed": "已安装",
  "missing": "缺失",
  "verified": "已验证",
  "notVerified": "未验证：请在收件箱中查找验证邮件。",
  "unsavedChanges": "你有未保存的更改"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "配置方案图标",
  "profileName": "配置方案名称",
  "description": "描述",
  "optional": "（可选）",
  "packs": "包",
  "displayName": "显示名称",
  "username": "用户名",
  "email": "邮箱",
  "password": "密码",
  "emailOrUsername": "邮箱或用户名",
  "emailAddress": "邮箱地址",
  "verificationCode": "验证码",
  "newPassword": "新密码",
  "currentPassword": "当前密码",
  "emailVerificationCode": "邮件验证码",
  "privateProfile": "私密资料",
  "privateProfileDesc": "只有你能看到你的资料"
} satisfies TranslationTree;

export const packType = {
  "resource": "资源",
  "behavior": "行为",
  "other": "其他",
  "dev": "开发",
  "addonRpBp": "附加包 · 资源 + 行为",
  "addonDev": "附加包 · 资源 + 行为 · 开发"
} satisfies TranslationTree;

export const pack = {
  "resourcePackVersion": "资源包 · v{{version}}",
  "behaviorPackVersion": "行为包 · v{{version}}"
} satisfies TranslationTree;

export const profile = {
  "packCount_other": "{{count}} 个包",
  "packCounts": "资源 {{resource}} · 行为 {{behavior}}"
} satisfies TranslationTree;

export const dangerZone = {
  "deleteProfileDesc": "永久删除此配置方案。已安装的包和世界不受影响。"
} satisfies TranslationTree;

export const packPicker = {
  "selectionCount": "已选 {{checked}} 个 · 显示 {{shown}} 个"
} satisfies TranslationTree;

export const units = {
  "bytes": " B",
  "kilobytes": " KB",
  "megabytes": " MB",
  "gigabytes": " GB"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "只能忽略资源包或行为包的云端元数据。",
  "authNotConfigured": "登录未配置",
  "authConfigDesc": "请在 .env 文件中设置 MAIN_VITE_SUPABASE_URL 和 MAIN_VITE_SUPABASE_PUBLISHABLE_KEY。",
  "allFieldsRequired": "所有字段均为必填。",
  "emailPasswordRequired": "需要填写邮箱和密码。",
  "enterEmailAddress": "请输入邮箱地址",
  "fillRequiredFields": "请填写所有必填字段。",
  "noAccountEmail": "此账户未关联邮箱地址。",
  "verificationCodeRequired": "需要填写验证码。",
  "currentPasswordRequired": "需要填写当前密码。",
  "newPasswordRequired": "需要填写新密码。",
  "usernameRequired": "需要填写用户名。",
  "usernameSpaces": "用户名不能包含空格。",
  "usernameLength": "用户名长度必须为 {{min}}-{{max}} 个字符。",
  "usernameChars": "用户名只能使用字母、数字、下划线和连字符。",
  "displayNameRequired": "需要填写显示名称。",
  "displayNameLength": "显示名称长度必须在 {{min}} 到 {{max}} 个字符之间。",
  "emailRequired": "需要填写邮箱。",
  "invalidEmail": "请输入有效的邮箱地址。",
  "passwordLength": "密码长度至少为 {{min}} 个字符。",
  "passwordLetter": "密码必须至少包含一个字母。",
  "passwordNumber": "密码必须至少包含一个数字。",
  "identifierRequired": "需要填写邮箱或用户名。",
  "signInForBackupProvider": "连接备份服务商之前，请先登录你的云账户。",
  "service": {
    "noAnswerInTime": "服务未能及时响应。",
    "accountUnreachable": "Tessaline 无法连接账户服务。请检查网络连接后重试。",
    "cloudUnreachable": "Tessaline 无法连接云服务。请检查网络连接后重试。",
    "updateUnreachable": "Tessaline 无法连接更新服务。请检查网络连接后重试。",
    "accountHttpError": "账户服务返回了错误（HTTP {{status}}）。请稍后重试。",
    "cloudHttpError": "云服务返回了错误（HTTP {{status}}）。请稍后重试。",
    "accountUnreadable": "账户服务发来了 Tessaline 无法读取的回复。请稍后重试。",
    "cloudUnreadable": "云服务发来了 Tessaline 无法读取的回复。请稍后重试。",
    "providerUnreadable": "{{provider}} 发来了 Tessaline 无法读取的回复。请稍后重试。",
    "providerUnreachable": "Tessaline 无法连接 {{provider}}：请检查网络连接。",
    "providerTimeout": "{{provider}} 未能及时响应：请检查网络连接后重试。",
    "storageUnreachable": "Tessaline 无法连接你的云存储：请检查网络连接。",
    "storageTimeout": "你的云存储未能及时响应：请检查网络连接后重试。",
    "cloudServiceUnreachable": "Tessaline 无法连接云服务：请检查网络连接。",
    "cloudServiceTimeout": "云服务未能及时响应：请检查网络连接后重试。"
  }
} satisfies TranslationTree;

export const toggle = {
  "devPacks": "开发包"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const profileIcon = {
  "description": "系统会为此配置方案生成一个独特的图标。",
  "regenerate": "重新生成"
} satisfies TranslationTree;

export const skins = {
  "title": "皮肤",
  "tabs": {
    "viewer": "查看器",
    "editor": "编辑器"
  },
  "toast": {
    "failedLoad": "无法加载皮肤库：{{error}}"
  },
  "viewer": {
    "library": "皮肤库",
    "refresh": "刷新皮肤库",
    "searchPlaceholder": "搜索皮肤...",
    "clearSearch": "清除搜索",
    "skinCount_one": "{{count}} 个皮肤",
    "skinCount_other": "{{count}} 个皮肤",
    "devBadge": "开发",
    "noSkins": "未找到皮肤",
    "noSkinsDesc": "安装皮肤包即可开始",
    "noActiveSkin": "未选择皮肤",
    "customSkins": "自定义皮肤",
    "edit": "编辑皮肤",
    "animations": "动画",
    "animationIdle": "待机",
    "animationWalk": "行走",
    "animationRun": "奔跑",
    "animationWave": "挥手",
    "modelSteve": "史蒂夫",
    "modelAlex": "艾利克斯",
    "modelClassicShort": "经典",
    "modelSlimShort": "纤细",
    "resetZoom": "重置缩放",
    "bgDark": "深色",
    "bgLight": "浅色",
    "bgTransparent": "透明",
    "previewUnavailable": "3D 预览不可用",
    "webglNotSupported": "此浏览器不支持 WebGL",
    "failedLoad": "无法加载皮肤"
  },
  "editor": {
    "autosaveRecovered": "已恢复未保存的皮肤编辑",
    "save": "保存",
    "saveShortcut": "Ctrl+S",
    "saved": "皮肤已保存",
    "saveError": "无法保存皮肤",
    "skinCreated": "已创建新皮肤",
    "importError": "无法导入皮肤",
    "invalidFormat": "皮肤格式无效。需要 64x64 或 64x32 的 PNG。",
    "copySuffix": "副本",
    "undo": "撤销",
    "redo": "重做",
    "grid": "显示网格",
    "brushSizeValue": "画笔：{{size}}px",
    "checkerboardTheme": "棋盘格主题",
    "checkerboardLight": "浅色",
    "checkerboardDark": "深色",
    "unsavedChanges": "你有未保存的更改",
    "unsavedChangesDesc": "离开前要保存更改吗？",
    "saveChanges": "保存更改",
    "discardChanges": "放弃更改",
    "tools": {
      "pencil": "铅笔",
      "eraser": "橡皮擦",
      "fill": "填充",
      "picker": "取色器",
      "pencilShortcut": "P",
      "eraserShortcut": "E",
      "fillShortcut": "G",
      "pickerShortcut": "I"
    },
    "colors": {
      "recent": "最近使用的颜色"
    },
    "bodyParts": {
      "previewTitle": "3D 部位",
      "showAll": "全部显示",
      "hidePart": "隐藏{{part}}",
      "showPart": "显示{{part}}",
      "head": "头",
      "body": "身体",
      "rightArm": "右臂",
      "leftArm": "左臂",
      "rightLeg": "右腿",
      "leftLeg": "左腿"
    },
    "region": {
      "face": {
        "top": "顶面",
        "bottom": "底面",
        "right": "右侧",
        "left": "左侧",
        "front": "正面",
        "back": "背面"
      },
      "layer": {
        "base": "基础层",
        "outer": "外层"
      },
      "unused": "未使用区域（游戏中不显示）"
    },
    "paintLayer": {
      "label": "绘制图层",
      "auto": "自动",
      "base": "基础",
      "outer": "外层",
      "autoHint": "绘制光标下的图层，并在整个笔画中保持在该图层",
      "baseHint": "只绘制基础层。外层会变淡，方便看到下面的内容",
      "outerHint": "只绘制外层，包括其中的空白处"
    },
    "view": {
      "view2d": "2D 布局",
      "view3d": "3D 布局",
      "zoomIn": "放大",
      "zoomOut": "缩小",
      "resetView": "重置视图"
    },
    "templates": {
      "title": "模板",
      "blank": "空白",
      "steve": "史蒂夫",
      "alex": "艾利克斯"
    },
    "landing": {
      "title": "皮肤编辑器",
      "subtitle": "创建、导入和编辑 Minecraft 皮肤",
      "newSkin": "新建皮肤",
      "newSkinDesc": "从空白画布或模板开始",
      "openLibrary": "从皮肤库打开",
      "openLibraryDesc": "编辑皮肤库中已有的皮肤",
      "importFile": "从文件导入",
      "importFileDesc": "将 PNG 文件导入为新皮肤",
      "recent": "最近打开",
      "noRecent": "没有最近打开的皮肤。创建或导入一个即可开始。",
      "justNow": "刚刚",
      "minutesAgo_one": "{{count}} 分钟前",
      "minutesAgo_other": "{{count}} 分钟前",
      "hoursAgo_one": "{{count}} 小时前",
      "hoursAgo_other": "{{count}} 小时前",
      "daysAgo_one": "{{count}} 天前",
      "daysAgo_other": "{{count}} 天前",
      "searchPlaceholder": "搜索皮肤...",
      "noSkinsInLibrary": "未找到皮肤"
    },
    "newDialog": {
      "title": "新建皮肤",
      "nameLabel": "皮肤名称",
      "namePlaceholder": "新建皮肤",
      "create": "创建",
      "blankDesc": "从透明画布开始",
      "steveDesc": "使用原版史蒂夫模板",
      "alexDesc": "使用原版艾利克斯模板"
    },
    "saveAsDialog": {
      "title": "另存为",
      "nameLabel": "新皮肤名称",
      "namePlaceholder": "皮肤副本",
      "save": "保存"
    },
    "fileMenu": {
      "label": "文件",
      "newSkin": "新建皮肤",
      "openLibrary": "从皮肤库打开",
      "importFile": "从文件导入",
      "openRecent": "最近打开",
      "save": "保存",
      "saveAs": "另存为",
      "saveAsPng": "另存为 PNG",
      "close": "关闭"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "正在备份 {{percent}}%",
  "byosRestoring": "正在恢复 {{percent}}%",
  "byosWorking": "正在备份…"
} satisfies TranslationTree;

export const install = {
  "title": "安装",
  "subtitle": "安装附加包、世界和皮肤",
  "installing": "正在安装...",
  "installingDesc": "正在检查每个来源，只安装有效内容",
  "browseFiles": "浏览文件",
  "browseFolders": "浏览文件夹",
  "dragDropTitle": "拖放附加包文件或文件夹",
  "dropFilesHere": "将文件或文件夹放到这里！",
  "clickToBrowse": "或在下方选择文件或文件夹",
  "folderFormat": "文件夹",
  "installedCount_other": "已安装 {{count}} 个目标",
  "filesNeedingAttention_other": "其中 {{count}} 个文件需要处理",
  "installationFailed": "安装失败。",
  "processLog": "处理日志",
  "detailsShow": "详情",
  "detailsHide": "隐藏详情",
  "kind": {
    "pack": "包",
    "bundle": "合集",
    "world": "世界",
    "java_shader": "Java 版光影包",
    "java_resource_pack": "Java 版资源包",
    "unknown": "未知"
  },
  "action": {
    "installed": "已安装",
    "updated": "已更新",
    "downgraded": "已降级",
    "reinstalled": "已重新安装"
  },
  "status": {
    "skipped": "已跳过",
    "installed": "已安装",
    "partial": "部分完成",
    "failed": "失败"
  },
  "dependency": {
    "missingNamed": "{{pack}} 需要一个未安装的配套包（ID：{{uuid}}）。请从同一下载页面获取并安装它。",
    "missing": "包已安装，但未找到一个或多个必需的配套包。请查看下载页面并安装所有必需的配套包。",
    "missingBundle": "已安装可用的包。此合集引用了一个未包含的额外配套包，但附加包可能仍能正常工作。如遇问题，请查看原下载页面或联系作者。"
  },
  "issue": {
    "noContent": "其中没有找到 Minecraft: Bedrock Edition 的包或世界：请确认你下载的是 Bedrock Edition 版本。",
    "copyFailed": "无法将文件复制到游戏文件夹：请检查磁盘可用空间，然后重新安装。",
    "trashFailed": "已安装，但无法将下载的文件移到回收站：如果不再需要，请自行删除。",
    "damaged": "文件已损坏或不完整：请重新下载。",
    "fileNotFound": "文件已不在原处：它已被移动或删除。请从它现在的位置重新选择。",
    "unsupportedType": "无法安装此类文件：请选择 .mcpack、.mcaddon、.mcworld、.mctemplate 或 .zip 文件，或一个文件夹。",
    "unsafePaths": "此文件试图写入其自身文件夹之外的位置，因此未安装：请从可信的来源获取。",
    "unsafeSourceFolder": "此文件夹位于游戏的数据文件夹内：请改为选择下载的文件或文件夹。",
    "tooLarge": "文件过大或包含的文件过多，无法安全安装。",
    "duplicate": "同一个包在本次安装中出现了两次：只安装了一份。",
    "javaShader": "这是 Minecraft Java Edition 的光影包：Bedrock Edition 无法使用。"
  },
  "javaResourcePack": "这似乎是 Minecraft Java 版资源包。基岩版无法安装 Java 版资源包。",
  "report": {
    "button": "报告问题",
    "tooltip": "将此附加包的清单和错误发送给开发者以便修复。不包含任何文件路径或个人数据。",
    "sending": "正在发送…",
    "sentShort": "已报告",
    "sent": "谢谢！你的报告已发送。",
    "failed": "无法发送报告。"
  },
  "section": {
    "installedItems": "已安装的项目",
    "repairsApplied": "已应用的修复",
    "needsAttention": "需要处理"
  },
  "repairs": {
    "extractedPacks_other": "从此文件中解压出 {{count}} 个包"
  },
  "icon": {
    "missing": "此包缺少图标",
    "suggest": "我们为你生成了一个。添加后即可在 Minecraft 中使用。",
    "regenerate": "重新生成",
    "save": "添加图标",
    "saving": "正在添加...",
    "saved": "图标已添加到包中。",
    "saveFailed": "无法添加图标：{{error}}"
  },
  "downgrade": {
    "kept": "已保留已安装的较新版本 {{installed}}；未安装版本 {{incoming}}。",
    "keptUnknown": "已保留已安装的较新版本；未安装较旧的版本。",
    "title": "安装旧版本？",
    "body": "一个或多个所选文件比已安装的版本更旧。",
    "confirm": "仍要安装旧版本吗？",
    "button": "安装旧版本",
    "cancelled": "已取消安装旧版本的附加包。"
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "发现并下载社区作品",
  "searchPlaceholder": "搜索项目...",
  "sortLabel": "项目排序",
  "categoryLabel": "项目分类",
  "sort": {
    "updated": "最近更新",
    "newest": "最新",
    "popular": "最受欢迎",
    "random": "随机"
  },
  "filters": {
    "all": "全部项目",
    "addon": "附加包",
    "texture": "材质包",
    "world": "世界 / 模板",
    "script": "脚本 / 工具",
    "skin": "皮肤包"
  },
  "category": {
    "addon": "附加包",
    "texture": "材质包",
    "world": "世界/地图",
    "script": "脚本",
    "skin": "皮肤"
  },
  "by": "作者",
  "connectionError": "无法连接到在线市场。",
  "connectionErrorDesc": "无法访问市场服务。请检查网络连接后重试。",
  "noProjects": "未找到项目",
  "noProjectsHint": "请尝试调整筛选条件或搜索词。",
  "showingRange": "显示第 {{first}}–{{last}} 个项目,共 {{total}} 个",
  "backToBrowse": "返回浏览",
  "getPack": "获取资源包",
  "tabs": {
    "description": "描述",
    "gallery": "图库与媒体"
  },
  "noScreenshots": "暂无截图",
  "previousScreenshot": "上一张截图",
  "nextScreenshot": "下一张截图",
  "projectInfo": "项目信息",
  "version": "版本",
  "updated": "更新时间",
  "installs": "安装次数",
  "status": "状态",
  "verified": "已验证",
  "getContent": "获取内容",
  "downloadCurseforge": "从 CurseForge 下载",
  "downloadMcpedl": "从 MCPEDL 下载",
  "wiki": "Wiki / 文档",
  "sourceCode": "源代码",
  "loading": "正在加载项目...",
  "loadingDetails": "正在加载项目详情...",
  "noDownloadLink": "此项目没有可供下载的 CurseForge 页面。",
  "noProjectsYet": "市场中还没有可显示的项目。"
} satisfies TranslationTree;

export const auth = {
  "createAccount": "创建你的账户",
  "welcomeBack": "欢迎回来",
  "signupSubtitle": "加入 Tessaline，同步你的资料和设置。",
  "signinSubtitle": "登录以访问你的资料和已保存的设置。",
  "createAccountTab": "创建账户",
  "signInTab": "登录",
  "signUpWithGoogle": "使用 Google 注册",
  "signUpWithXbox": "使用 Xbox 注册",
  "signInWithGoogle": "使用 Google 登录",
  "signInWithXbox": "使用 Xbox 登录",
  "googleSignInBrowserOpened": "已打开浏览器窗口进行 Google 登录。请在那里完成登录，然后返回此处。",
  "googleSignInFailed": "无法开始 Google 登录。",
  "xboxSignInBrowserOpened": "已打开浏览器窗口进行 Xbox 登录。请在那里完成登录，然后返回此处。",
  "xboxSignInFailed": "无法开始 Xbox 登录。",
  "or": "或",
  "passwordHint": "至少 8 个字符，包含一个字母和一个数字。",
  "usernameHint": "3-24 个字符：字母、数字、_、-",
  "checkingUsername": "正在检查用户名是否可用...",
  "checkingError": "检查用户名时出错。请重试。",
  "usernameAvailable": "用户名可用。",
  "usernameTaken": "该用户名已被占用。",
  "accountCreated": "账户已创建",
  "verificationSent": "我们已向 {{email}} 发送验证邮件。你可以在下方输入 6 位验证码，或点击邮件中的链接完成验证。",
  "verificationOptions": "请选择下方任一方式验证你的账户。",
  "verificationCodeLabel": "6 位验证码",
  "verificationCodeHint": "输入验证邮件中的验证码。",
  "invalidVerificationCode": "验证码必须正好是 6 位数字。",
  "noPendingVerification": "未找到待验证的邮件。请重新创建账户。",
  "enterVerificationCode": "请输入邮件中的 6 位验证码。",
  "preferEmailLink": "想用邮件中的链接？在收件箱中点击它，然后回到这里继续。",
  "checkEmailTitle": "查看你的邮箱",
  "checkEmailLinkSent": "我们已向 {{email}} 发送验证链接。请打开链接，然后回到这里完成登录。",
  "checkEmailLinkSentNoAddress": "我们已向你的邮箱发送验证链接。请打开链接，然后回到这里完成登录。",
  "checkEmailAutoHint": "当你回到此窗口时，Tessaline 会再次检查。找不到邮件？请查看垃圾邮件文件夹。",
  "forgotPassword": "忘记密码？",
  "forgotDesc": "输入你的邮箱，我们会发送重置密码的链接。",
  "resetLinkSent": "如果有账户使用 {{email}}，我们已向其发送设置新密码的链接。请打开链接，设置新密码，然后在此登录。",
  "forgotCodeDesc": "验证码已发送到你的邮箱。请在下方输入验证码和新密码。",
  "usernameEditHint": "点击编辑以更改用户名。",
  "usernameUnchanged": "用户名未更改。",
  "passwordMustBeDifferent": "新密码必须与当前密码不同。",
  "checkInbox": "请在收件箱中查找重新验证码。",
  "verifyEmailBanner": "请验证你的邮箱地址以解锁全部功能。",
  "googleConnectedAs": "已连接为 {{email}}",
  "googleConnected": "已连接 Google 账户",
  "googleNotConnected": "未连接",
  "connectGoogle": "连接 Google",
  "googleConnectBrowserOpened": "已打开浏览器窗口连接 Google。请在那里完成操作，然后返回此处。",
  "googleConnectFailed": "无法开始关联 Google 账户。",
  "xboxConnectedAs": "已连接为 {{email}}",
  "xboxConnected": "已连接 Xbox 账户",
  "xboxNotConnected": "未连接",
  "connectXbox": "连接 Xbox",
  "xboxConnectBrowserOpened": "已打开浏览器窗口连接 Xbox。请在那里完成操作，然后返回此处。",
  "xboxConnectFailed": "无法开始关联 Xbox 账户。"
} satisfies TranslationTree;

export const avatar = {
  "formatHint": "PNG、JPG、JPEG、WEBP · 最大 2 MB · 裁剪并缩放为 512×512",
  "uploadCustom": "上传自定义头像",
  "customAvatarAlt": "自定义头像",
  "custom": "自定义",
  "avatarAlt": "头像"
} satisfies TranslationTree;

export const section = {
  "profile": "资料",
  "security": "安全",
  "avatar": "头像",
  "avatarDesc": "使用内置头像，或上传你自己的头像图片",
  "identity": "身份",
  "privacy": "隐私",
  "changePassword": "更改密码",
  "changePasswordDesc": "输入当前密码，选择新密码，然后用邮件验证码确认",
  "accountEmail": "账户邮箱",
  "accountEmailDesc": "与此账户关联的邮箱地址",
  "googleAccount": "Google 账户",
  "googleAccountDesc": "关联 Google 账户以便更快登录",
  "xboxAccount": "Xbox 账户",
  "xboxAccountDesc": "关联 Xbox 账户以便更快登录"
} satisfies TranslationTree;

const table = {
  app,
  navigation,
  sidebar,
  settings,
  common,
  colorPicker,
  button,
  toast,
  updater,
  greeting,
  time,
  days,
  type,
  stat,
  quickActions,
  dashboard,
  empty,
  tooltip,
  tabs,
  page,
  search,
  peek,
  badge,
  placeholder,
  metadata,
  meta,
  detail,
  world,
  modal,
  bulk,
  sort,
  gameMode,
  difficulty,
  gameRules,
  warning,
  validation,
  status,
  label,
  packType,
  pack,
  profile,
  dangerZone,
  packPicker,
  units,
  error,
  toggle,
  provider,
  profileIcon,
  skins,
  titlebar,
  install,
  marketplace,
  auth,
  avatar,
  section,
} satisfies TranslationTree;

export default table;
