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
        "keepAppOpen": "請讓應用程式保持開啟片刻。",
        "checkingBackup": "還原前正在檢查所選的備份。",
        "cleaningUpRestore": "正在清理並完成還原。",
        "countOf": "{{completed}} / {{total}}",
        "lookingForChanges": "正在尋找要同步的變更。",
        "puttingFilesBack": "正在把你的檔案放回原位。",
        "restoringFiles": "正在還原檔案：{{countText}}",
        "scanning": "正在掃描項目：{{countText}}",
        "sendingChanges": "正在將變更的檔案傳送到雲端。",
        "uploadingFiles": "正在上傳檔案：{{countText}}",
        "wrappingUp": "正在收尾並儲存最終狀態。",
        "writingSnapshot": "正在寫入備份版本資訊。"
      },
      "title": "雲端備份",
      "description": "將你的世界、包和外觀備份到你自己的雲端儲存空間。",
      "unavailableTitle": "無法使用雲端備份",
      "health": {
        "reconnect": {
          "title": "重新連結 {{provider}} 以繼續備份",
          "desc": "你的 {{provider}} 帳戶存取權已過期或被撤銷。現有的備份很安全。重新連結一次，所有已登入的裝置就能再次使用。"
        },
        "off": {
          "title": "雲端備份已關閉",
          "desc": "不會再備份新內容。現有的備份仍保存在 {{provider}}。"
        },
        "quota": {
          "title": "你的 {{provider}} 儲存空間已滿",
          "desc": "上一次備份無法儲存。請釋出 {{provider}} 的空間、減少備份內容或保留較少的備份點，然後再試一次。"
        },
        "restoreAvailable": {
          "title": "找到這台電腦上沒有的備份",
          "desc": "你的 {{provider}} 中有這裡缺少的世界或資源包。還原即可取回。"
        },
        "failing": {
          "title": "上一次備份沒有完成",
          "desc": "原因：{{error}}",
          "retry": "我們會在{{when}}再試一次。"
        },
        "firstBackup": {
          "title": "已準備好進行第一次備份",
          "desc": "請在下方確認要備份的內容，然後開始第一次備份。如果世界很大，第一次可能需要一些時間。"
        },
        "stale": {
          "title": "上一次備份：{{time}}",
          "desc": "已經有一段時間沒有備份了。請在備份時間讓應用程式保持開啟，或立即備份。"
        },
        "protected": {
          "title": "你的內容已備份",
          "desc": "上一次備份 {{time}}，儲存在 {{provider}}。",
          "descNoDate": "儲存在 {{provider}}。"
        },
        "catchUpNote": "如果屆時應用程式是關閉的，備份會在下次啟動時執行。",
        "factItems": "備份中的項目",
        "factLast": "上一次備份",
        "factNext": "下一次備份",
        "factPoints": "備份點",
        "minecraftBlocksBackup": "請先關閉 Minecraft 再備份。遊戲開啟時備份可能會存到寫到一半的世界。",
        "minecraftOpen": "Minecraft 已開啟。備份會等你關閉後再進行。",
        "never": "從未",
        "nextManual": "只在你選擇「立即備份」時",
        "nextStartup": "應用程式啟動時",
        "retryAt": "重試：{{when}}",
        "startFirstBackup": "開始第一次備份",
        "turnOn": "開啟雲端備份",
        "whenOn": "{{day}} {{time}}",
        "whenToday": "今天 {{time}}",
        "whenTomorrow": "明天 {{time}}"
      },
      "backupNow": "立即備份",
      "backupVersions": "保留的備份點",
      "connected": "已連結 {{provider}}。",
      "connectedWithEmail": "已連結 {{provider}}（{{email}}）。",
      "connection": "連線",
      "dismiss": "略過",
      "enableByos": "啟用雲端備份",
      "saved": "已儲存",
      "storageCalculating": "此應用程式使用的備份空間：計算中...",
      "storageProvider": "儲存空間服務商",
      "storageUnavailable": "此應用程式使用的備份空間：無法取得。",
      "storageUsed": "此應用程式使用的備份空間：{{bytes}}{{updating}}",
      "switchProviderDesc": "備份一次只會存到一個服務商。變更會套用到所有已登入的裝置。",
      "turnOffDesc": "關閉後不會再備份新內容。現有的備份會保留。",
      "whatToBackup": "備份內容",
      "whatToBackupDesc": "選擇哪些類型的內容與哪些項目要放進備份。",
      "scopeKeepNote": "取消勾選某個類型後，將不再為它建立新備份。已備份的副本會保留到過期為止。",
      "retentionOptions": {
        "5": "5 個備份點（最少雲端空間）",
        "10": "10 個備份點（建議）",
        "15": "15 個備份點（最長歷史）"
      },
      "retentionOptionsCustom_other": "{{count}} 個備份點",
      "retentionSpan": {
        "days_other": "每日備份時，至少可以回到 {{count}} 天前。沒有變更的日子不會用掉備份點。",
        "weeks_other": "每週備份時，至少可以回到 {{count}} 週前。沒有變更的週不會用掉備份點。",
        "untimed": "每次找到變更的備份都會用掉一個備份點。達到上限時，最舊的一個會被移除。"
      },
      "account": {
        "resolving": "正在載入你的帳戶連線…",
        "unavailable": "連線服務無法使用。你的備份很安全，我們會再試一次。",
        "migration_conflict": "這台裝置使用的是另一個雲端連線。請選擇要使用哪一個。",
        "legacy_owner_required": "請確認這台裝置上儲存的連線屬於你的帳戶。",
        "disconnect_pending": "中斷連線正在等待中，連上網路後會重試。",
        "description": "你的儲存空間連線會儲存在帳戶中，讓所有已登入的裝置都能使用。",
        "reconnect": "重新連結 {{provider}}",
        "replace": "取代帳戶連線",
        "replaceConfirm": "要用這台裝置的連線取代所有裝置上的連線嗎？現有的備份會保留。",
        "retryDisconnect": "重試中斷連線",
        "saved": "你的連線已安全儲存到帳戶中。",
        "useAccount": "使用帳戶連線",
        "associate": "儲存到此帳戶"
      },
      "setup": {
        "title": "備份你的世界和資源包",
        "desc": "Tessaline 會將你的世界、資源包和外觀的副本儲存到你自己的 Google Drive 或 Dropbox。檔案會留在你的儲存空間中，你可以在這台電腦或其他電腦上還原。",
        "step1": "連結你的儲存空間",
        "step2": "選擇要備份的內容",
        "step3": "執行第一次備份",
        "connectHint": "連結並登入"
      },
      "itemScope": {
        "modeLabel": "要備份的項目",
        "everything": "勾選類型的所有項目",
        "everythingDesc": "這些類型的新項目會自動備份。你仍然可以略過特定項目。",
        "chosen": "只備份我選擇的項目",
        "chosenDesc": "只備份你挑選的項目。新項目在你加入之前不會備份。",
        "skippedTitle": "略過的項目",
        "skippedCount": "已略過：{{count}}",
        "skippedNone": "沒有略過任何項目。",
        "includedCount": "個別開啟：{{count}}",
        "chooseSkipped": "選擇要略過的項目",
        "chosenTitle": "已選擇的項目",
        "chosenCount": "已選擇：{{count}}",
        "chosenNone": "尚未選擇任何項目，因此不會備份任何內容。",
        "chooseItems": "選擇項目",
        "typesLabel": "要備份的類型",
        "typesLockedNote": "類型會在備份所有項目時套用。選擇項目時只會備份你選取的內容。",
        "localNote": "你選擇或略過的項目只會儲存在這台電腦上。",
        "saveFailed": "無法儲存此設定。",
        "picker": {
          "titleSkip": "選擇要略過的項目",
          "titleChoose": "選擇要備份的項目",
          "descSkip": "勾選你不想放進備份的內容。其他內容都會備份，包括之後加入的項目。",
          "descChoose": "只會備份勾選的項目。之後加入的項目要在這裡勾選後才會備份。",
          "dev": "開發中",
          "empty": "在這台電腦上找不到世界、資源包或外觀。",
          "keepNote": "已略過項目的現有備份副本會保留，直到超出保留的備份點為止。",
          "loadFailed": "無法列出這台電腦上的項目：{{error}}",
          "loading": "正在尋找你的世界、資源包和外觀…",
          "needOne": "請至少勾選一個項目。",
          "noMatches": "沒有符合搜尋的項目。",
          "search": "依名稱搜尋",
          "skipNone": "沒有略過。全部 {{total}} 個項目都會備份。",
          "skipSummary": "略過 {{count}} / {{total}}",
          "skippedTag": "已略過",
          "summary": "將會備份：{{count}} / {{total}}",
          "filter": {
            "all": "全部",
            "worlds": "世界",
            "addons": "附加元件",
            "resource": "資源",
            "behavior": "行為",
            "skins": "外觀"
          }
        }
      },
      "progress": {
        "backupInProgress": "正在備份",
        "checkingFiles": "正在檢查你的檔案",
        "finishingBackup": "正在完成備份",
        "finishingRestore": "正在完成還原",
        "preparingRestore": "正在準備還原",
        "restoreInProgress": "正在還原",
        "restoring": "正在還原你的檔案",
        "saving": "正在儲存你的備份",
        "uploading": "正在上傳變更的檔案",
        "workingOnBackup": "正在處理你的備份"
      },
      "schedule": {
        "title": "排程與記錄",
        "desc": "備份執行的時間，以及保留的備份點數量。",
        "label": "排程",
        "manualOnly": "僅手動",
        "daily": "每天",
        "weekly": "每週",
        "startupOnly": "僅啟動時",
        "dailyBackupTime": "每日備份時間",
        "weeklyBackupDay": "每週備份日",
        "weeklyBackupTime": "每週備份時間"
      },
      "scope": {
        "worlds": "世界",
        "resourcePacks": "資源包",
        "behaviorPacks": "行為包",
        "skins": "外觀",
        "includeDevPacks": "包含開發中的包"
      },
      "recovery": {
        "title": "復原中心",
        "restoreFromBackup": "從備份還原",
        "refreshList": "重新整理清單",
        "restoreEverything": "全部還原",
        "restoreEverythingDesc": "找回這台電腦上缺少或過期的每個已儲存項目",
        "restoreSelected_other": "還原所選項目 ({{count}})",
        "searchPlaceholder": "依名稱搜尋...",
        "clearSearch": "清除搜尋",
        "filterAll": "所有內容",
        "filterWorlds": "世界",
        "filterResourcePacks": "資源包",
        "filterBehaviorPacks": "行為包",
        "filterSkins": "外觀",
        "sortLabel": "排序方式",
        "sortRecent": "最近備份",
        "sortName": "名稱 (A-Z)",
        "sortVersions": "版本數量",
        "savedItems": "已儲存項目",
        "selectAllShown": "選取所有顯示的項目",
        "selectedCount_other": "已選取 {{count}} 項",
        "itemCount_other": "項目: {{count}}",
        "selectItem": "選取 {{name}}",
        "versionCount_other": "{{count}} 個版本",
        "lastBackup": "上次備份: {{date}}",
        "versionTimeline": "備份版本",
        "latestVersion": "最新",
        "changedFilesCount_other": "已變更檔案: {{count}}",
        "restoreToMinecraft": "還原到 Minecraft",
        "inProgress": "正在復原",
        "preparing": "正在準備復原",
        "noItemSelected": "從清單中選取一個項目，即可查看它的版本記錄與復原選項。",
        "noMatchingItems": "沒有符合篩選條件或搜尋的項目。",
        "noSavedItems": "目前還沒有備份版本。請先執行一次備份，再回到這裡瀏覽已儲存的項目或日後復原。",
        "noSavedItemsYet": "還沒有已儲存的項目",
        "itemTypeWorld": "世界",
        "itemTypeResource": "資源包",
        "itemTypeBehavior": "行為包",
        "itemTypeSkin": "外觀",
        "itemFallback": "項目",
        "statusModifiedLocally": "本機已修改",
        "statusNotOnDevice": "目前未安裝",
        "statusNewerInCloud": "雲端有較新的版本",
        "statusInSync": "全部已同步",
        "descModifiedLocallyWorld": "這台電腦上的世界與此備份不同。在任何變更之前，你會選擇將它還原為獨立副本或取代它。",
        "descModifiedLocallyItem": "這台電腦上的副本與此備份不同。在任何變更之前，你會選擇保留或取代它。",
        "descNotOnDevice": "此項目已儲存在你的備份中，但 Minecraft 中沒有它。還原即可安裝。",
        "descNewerInCloud": "此備份版本有尚未套用到本機的變更。還原即可更新。",
        "descInSync": "你的本機檔案與此備份快照一致，不需要復原。",
        "everythingInSync": "全部已同步",
        "exportAsWorld": "匯出為 .mcworld",
        "exportAsPack": "匯出為 .mcpack",
        "exportSuccess": "已成功匯出 {{name}}",
        "exportFailed": "匯出失敗: {{error}}",
        "missingContentBanner": "部分已備份的項目不在這台電腦上。全部還原即可找回，或在下方挑選項目。",
        "minecraftBlocksRestore": "請關閉 Minecraft 後再還原。在遊戲開啟時還原可能會損壞你的世界。",
        "started": "已開始復原",
        "done": "還原完成。",
        "copyNote": "以副本方式還原的世界會出現在世界清單中，名稱後面帶有「(Restored」與日期。",
        "partial": "還原已結束，但有些檔案無法還原。請再試一次，或逐一還原這些項目。",
        "selectVersion": "還原前請選取一個備份版本。",
        "selectItemFirst": "請至少選取一個要還原的項目。",
        "chooseVersion": "請選擇備份版本",
        "loadFailed": "無法載入備份版本: {{error}}",
        "confirm": {
          "recoverAllTitle": "復原所有項目",
          "restoreSelectedTitle_other": "還原所選項目 ({{count}})",
          "restoringFrom": "正在從以下備份還原所有項目:",
          "snapshotLabel": "備份點",
          "changedFiles_other": "{{count}} 個已變更檔案",
          "restoreFromSummary": "還原前請查看這台電腦上會有哪些變更。",
          "statInSync": "已同步",
          "statToRestore": "待還原",
          "statConflicts": "衝突",
          "noConflicts": "這會從你的備份還原 {{missing}} 個缺少的項目並更新 {{pending}} 個項目。已是最新的項目不會變更。",
          "hasConflicts_other": "{{count}} 個項目有與備份不同的本機修改。",
          "policyTitle": "衝突解決原則",
          "policySafe": "安全模式（建議）",
          "policySafeDesc": "將有衝突的世界還原為新副本，並保留本機的包/外觀。不會覆寫任何現有的本機內容。",
          "policySkip": "略過有衝突的項目",
          "policySkipDesc": "只還原缺少的項目。保留所有在本機修改過的世界、包與外觀。",
          "policyCustom": "逐項檢查",
          "policyCustomDesc": "開啟逐項衝突解決視窗，決定如何處理每個有衝突的項目。",
          "policyOverwrite": "覆寫所有本機變更",
          "policyOverwriteDesc": "以備份版本取代所有本機檔案。警告：未儲存的本機變更將會遺失。",
          "proceed": "繼續復原",
          "selectedNotInSnapshot_other": "所選項目中有 {{count}} 個不在此備份點中，不會被還原。請在上方選擇其他備份點，或從它們各自的版本記錄還原。"
        },
        "conflicts": {
          "title": "解決還原衝突",
          "desc": "還原前請選擇如何解決衝突。",
          "filesCount_other": "偵測到 {{count}} 個衝突檔案",
          "restoreAsCopy": "還原為新副本（安全預設）",
          "restoreAsCopyDesc": "還原為獨立的世界副本，讓你目前的本機世界保持安全、不受影響。",
          "overwriteLocal": "覆寫本機世界",
          "overwriteLocalDesc": "以備份版本完全取代本機世界。",
          "overwriteLocalPack": "覆寫本機包",
          "overwriteLocalPackDesc": "以備份版本完全取代本機包的檔案。",
          "overwriteLocalSkin": "覆寫本機外觀",
          "overwriteLocalSkinDesc": "以備份版本完全取代本機外觀。",
          "skip": "略過",
          "skipDesc": "保留目前的本機世界，不還原它。",
          "skipPack": "略過包",
          "skipPackDesc": "保留目前的本機包，不還原它。",
          "skipSkin": "略過外觀",
          "skipSkinDesc": "保留目前的本機外觀，不還原它。",
          "apply": "套用並還原"
        }
      },
      "toggle": {
        "title": "納入雲端備份",
        "hint": "選擇雲端備份是否包含此項目。此設定優先於依類型的設定。",
        "never": "尚未備份",
        "backedUp": "已備份 {{when}}",
        "outdated": "變更尚未備份 · 上次備份 {{when}}",
        "versionHistory": "版本記錄",
        "versionHistoryHint": "查看並還原較早備份的版本",
        "saveFailed": "無法儲存此設定。"
      }
    },
    "accountTitle": "帳號",
    "accountDesc": "你的帳號會讓所有裝置上的設定檔和設定保持一致。",
    "accountUnavailableTitle": "無法使用帳號功能",
    "signedInAs": "已登入為 {{name}}",
    "notSignedIn": "未登入",
    "manageAccount": "管理帳號",
    "syncMetadataTitle": "雲端同步（僅中繼資料）",
    "syncUnavailableTitle": "無法使用雲端同步",
    "sync": "雲端同步",
    "syncDesc": "自動將附加元件設定檔和包的中繼資料同步到你的雲端帳號，並在應用程式啟動時取得最新的雲端資料。",
    "signInToEnable": "登入後即可啟用此功能。",
    "statusOnline": "雲端狀態：線上",
    "statusDisabled": "雲端狀態：已停用",
    "uploading_one": "正在上傳 {{count}} 項待同步變更",
    "uploading_other": "正在上傳 {{count}} 項待同步變更",
    "lastSynced": "上次同步：{{date}}",
    "syncProfiles": "同步附加元件設定檔",
    "syncProfilesDesc": "將你的附加元件設定檔備份並同步到雲端。",
    "syncPacks": "同步包",
    "syncPacksDesc": "將包的中繼資料備份並同步到雲端（附加元件、資源包和行為包）。",
    "syncFrequency": "同步頻率",
    "syncFrequencyDesc": "選擇應用程式何時將資料與雲端同步。所有間隔選項在啟動時也會同步。",
    "syncTrigger": {
      "onEachEdit": "每次編輯時",
      "onStartupOnly": "僅在啟動時",
      "every15m": "每 15 分鐘",
      "every30m": "每 30 分鐘",
      "every1h": "每 1 小時",
      "every2h": "每 2 小時"
    },
    "gate": {
      "title": "登入以使用雲端",
      "description": "登入你的 Tessaline 帳號，即可在裝置間同步附加元件設定檔和包的中繼資料，並設定雲端備份。",
      "signInButton": "登入"
    }
  },
  "language": {
    "fallbackMessage": "找不到翻譯檔案，已改用英文",
    "failedChange": "變更語言失敗",
    "title": "語言",
    "description": "介面語言。包和世界中的文字會保留原本的語言。",
    "systemOption": "系統語言",
    "note": "來自遊戲檔案的訊息會依原樣顯示。"
  },
  "title": "設定",
  "subtitle": "依你的喜好設定 Tessaline",
  "notAvailableInBuild": "此版本尚未提供應用程式的這個部分。",
  "tabs": {
    "appearance": "介面外觀",
    "installation": "安裝",
    "skinEditor": "外觀編輯器",
    "updates": "更新",
    "cloud": "雲端",
    "directories": "資料夾",
    "language": "語言",
    "about": "關於"
  },
  "appearance": {
    "title": "介面外觀",
    "description": "選擇介面的外觀。變更會立即生效。",
    "interfaceStyle": "介面風格",
    "interfaceStyleDesc": "應用程式的整體外觀。",
    "workshop": "工坊",
    "classic": "經典",
    "bedrock": "Bedrock",
    "accentColor": "強調色",
    "accentColorDesc": "用於目前風格中的醒目提示、按鈕和選取項目。",
    "accentOptions": {
      "green": "綠色",
      "brown": "棕色",
      "blue": "藍色",
      "red": "紅色",
      "violet": "紫色"
    },
    "colorMode": "色彩模式",
    "colorModeDesc": "跟隨系統，或一律使用深色或淺色。",
    "colorModeOptions": {
      "system": "系統",
      "dark": "深色",
      "light": "淺色"
    },
    "interfaceSize": "介面大小",
    "interfaceSizeDesc": "讓文字和控制項變小或變大。",
    "interfaceSizeNames": {
      "compact": "緊湊",
      "default": "預設",
      "comfortable": "寬鬆"
    },
    "interfaceSizeReset": "重設",
    "interfaceSizeError": "無法變更介面大小。",
    "emberCompanion": "小貓 Ember",
    "emberCompanionDesc": "一隻住在 Bedrock 主題裡的小貓。她會探索應用程式、打盹、玩耍，並對你的操作做出反應。摸摸她、點點她的鼻子，或把她抱起來吧。",
    "holidayDecorations": "節慶裝飾",
    "holidayDecorationsDesc": "冬季假期期間，標題列和 Marketplace 按鈕上會有積雪，Ember 也會戴上節慶帽子。顯示期間為 12 月 1 日至 1 月 6 日。"
  },
  "installation": {
    "title": "安裝",
    "description": "安裝資源包、附加元件和世界時的行為。",
    "moveSourceToTrash": {
      "label": "將已安裝的檔案移到資源回收筒",
      "description": "安裝成功後，將來源檔案移到資源回收筒。"
    },
    "downgradeBehavior": "舊版本",
    "downgradeBehaviorDesc": "安裝會以舊版本取代某個包時的處理方式。",
    "downgradeBehaviorOptions": {
      "ask": "每次詢問",
      "allow": "一律允許"
    },
    "historyRetention": "安裝紀錄",
    "historyRetentionDesc": "安裝頁面的紀錄保留多少次安裝。",
    "historyRetentionOptions": {
      "10": "10 筆",
      "25": "25 筆",
      "50": "50 筆",
      "100": "100 筆",
      "200": "200 筆"
    },
    "historyRetentionCustom": "{{count}} 筆"
  },
  "skinEditor": {
    "title": "外觀編輯器",
    "description": "外觀頁面中外觀編輯器的預設值。",
    "canvasSection": "畫布",
    "editingSection": "編輯",
    "recentSection": "最近項目",
    "defaultView": "預設檢視",
    "defaultViewDesc": "編輯器開啟時使用的檢視。",
    "defaultViewOptions": {
      "2d": "材質",
      "3d": "模型"
    },
    "showGrid": "像素格線",
    "showGridDesc": "開啟編輯器時在材質上顯示格線。",
    "gridColor": "格線顏色",
    "gridColorOptions": {
      "white": "白色",
      "black": "黑色"
    },
    "gridStyle": "格線強度",
    "gridStyleOptions": {
      "subtle": "淡",
      "normal": "一般",
      "strong": "濃"
    },
    "canvasTheme": "畫布背景",
    "canvasThemeDesc": "透明像素後方的棋盤格。",
    "canvasThemeOptions": {
      "light": "淺色",
      "dark": "深色"
    },
    "previewBackground": "預覽背景",
    "previewBackgroundOptions": {
      "transparent": "透明",
      "dark": "深色",
      "light": "淺色"
    },
    "historyLimit": "復原紀錄",
    "historyLimitDesc": "每個外觀可以復原的步數。",
    "historySteps": "{{count}} 步",
    "autosaveDelay": "自動儲存",
    "autosaveDelayDesc": "變更後多快儲存你的作品。",
    "autosaveDelayOptions": {
      "fast": "快",
      "normal": "一般",
      "relaxed": "從容"
    },
    "recentSkinsLimit": "最近的外觀",
    "recentSkinsLimitDesc": "編輯器記住的最近開啟外觀數量。",
    "recentSkinsCount": "{{count}} 個",
    "clearRecent": "清除最近清單",
    "clearRecentDesc": "清除最近開啟的外觀或最近使用的顏色。",
    "clearRecentSkins": "清除外觀",
    "clearRecentColors": "清除顏色",
    "recentSkinsCleared": "已清除最近的外觀",
    "recentColorsCleared": "已清除最近的顏色",
    "reset": "重設偏好設定",
    "resetDesc": "將外觀編輯器的所有偏好設定恢復為預設值。",
    "resetButton": "恢復預設值",
    "resetDone": "已重設外觀編輯器偏好設定",
    "saveFailed": "無法儲存外觀編輯器設定。請再試一次。"
  },
  "updates": {
    "title": "更新",
    "description": "Tessaline 如何保持最新。",
    "autoDownload": "自動下載更新",
    "autoDownloadDesc": "新版本會在背景下載，並在你選擇時安裝。",
    "autoDownloadOpts": {
      "on": "開",
      "off": "關"
    }
  },
  "directories": {
    "title": "遊戲資料夾",
    "description": "Tessaline 顯示其中包和世界的 Minecraft 資料夾。",
    "warning": "只有在 Minecraft 將資料存放在其他位置時才變更這些資料夾。不再列出的資料夾中的內容將不會顯示。",
    "primary": "主要",
    "shared": "共用",
    "profile": "個人",
    "loading": "正在載入資料夾...",
    "none": "找不到遊戲資料夾。",
    "open": "開啟資料夾",
    "change": "變更",
    "chooseFolder": "選擇資料夾",
    "remove": "移除",
    "removeNamed": "移除 {{path}}",
    "addFolders": "新增資料夾",
    "resetToDefault": "恢復預設",
    "unavailableTitle": "無法使用遊戲資料夾"
  },
  "about": {
    "title": "關於",
    "version": "版本 {{version}}",
    "description": "Tessaline 管理這部電腦上 Minecraft: Bedrock Edition 的資源包、附加元件、世界和外觀。",
    "changelog": "更新紀錄",
    "community": "社群",
    "legal": "法律資訊",
    "read": "閱讀",
    "feedback": {
      "title": "分享意見",
      "description": "告訴我們哪些地方做得好、哪些可以改進。只要不到一分鐘。",
      "openButton": "傳送意見",
      "formTitle": "分享你的意見",
      "formDescription": "為你的使用體驗評分，也可以加上評論。",
      "ratingPrompt": "你會給 Tessaline 幾顆星？",
      "starLabel_one": "{{count}} 顆星",
      "starLabel_other": "{{count}} 顆星",
      "commentLabel": "補充說明（選填）",
      "commentPlaceholder": "你喜歡的、不喜歡的，或希望接下來看到的...",
      "counter": "{{count}} / 1200",
      "submit": "送出意見",
      "chooseRating": "送出前請先選擇星等。",
      "thanks": "感謝你的意見！",
      "error": "錯誤：{{error}}"
    },
    "discord": "Discord 社群",
    "discordDesc": "加入我們的社群伺服器，分享作品、取得協助並掌握新功能。",
    "joinDiscord": "加入 Discord",
    "kofi": "支持本專案",
    "kofiDesc": "Tessaline 利用閒暇時間開發。一點小小的贊助就能幫助它持續下去。",
    "supportButton": "贊助",
    "privacyPolicy": "隱私權政策",
    "privacyPolicyDesc": "Tessaline 儲存和傳送哪些資料，以及原因。",
    "terms": "服務條款",
    "termsDesc": "使用 Tessaline 及其線上服務的條款。"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "載入中...",
  "cancel": "取消",
  "selectAll": "全選",
  "deselectAll": "取消全選",
  "close": "關閉",
  "saving": "正在儲存...",
  "enabled": "已啟用",
  "disabled": "已停用",
  "signIn": "登入",
  "refresh": "重新整理",
  "select": "選取",
  "clear": "清除",
  "dismiss": "略過",
  "delete": "刪除",
  "tryAgain": "再試一次",
  "peekInside": "檢視內容",
  "openFolder": "開啟資料夾",
  "prev": "上一頁",
  "next": "下一頁",
  "showingRange": "第 {{first}}–{{last}} 項，共 {{total}} 項",
  "failedDismissCloudMetadata": "無法略過雲端中繼資料：{{error}}",
  "exportedFailed": "已匯出 {{exported}} 個，失敗 {{failed}} 個",
  "save": "儲存",
  "rename": "重新命名",
  "manage": "管理",
  "collapse": "收合",
  "expand": "展開",
  "on": "開啟",
  "off": "關閉",
  "yes": "是",
  "no": "否",
  "unknown": "不明",
  "error": "錯誤",
  "unexpectedError": "非預期的錯誤",
  "duplicate": "複製",
  "discard": "捨棄變更",
  "applying": "正在套用...",
  "doNotApply": "不要套用",
  "applySubset": "套用已安裝的套件",
  "reset": "重設",
  "createAccount": "建立帳戶",
  "verifyAndSignIn": "驗證代碼並前往登入",
  "usedEmailLink": "我已使用郵件中的連結，前往登入",
  "resendVerification": "重新傳送驗證郵件",
  "backToCreateAccount": "返回建立帳戶",
  "iveVerifiedEmail": "我已驗證電子郵件",
  "useDifferentAccount": "使用其他帳戶",
  "backToSignIn": "返回登入",
  "sendResetEmail": "傳送重設郵件",
  "resetPassword": "重設密碼",
  "show": "顯示",
  "hide": "隱藏",
  "signOut": "登出",
  "resendEmail": "重新傳送郵件",
  "uploading": "正在上傳...",
  "saveChanges": "儲存變更",
  "resendCode": "重新傳送驗證碼",
  "sendNewCode": "傳送新驗證碼",
  "sendVerificationCode": "傳送驗證碼",
  "verifyAndUpdate": "驗證並更新",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "中斷連線"
} satisfies TranslationTree;

export const colorPicker = {
  "open": "選擇顏色",
  "area": "飽和度與亮度",
  "hue": "色相",
  "hex": "十六進位色彩",
  "red": "紅",
  "green": "綠",
  "blue": "藍"
} satisfies TranslationTree;

export const button = {
  "export": "匯出",
  "delete": "刪除",
  "dismissBoth": "全部略過",
  "removeDismiss": "移除 / 略過",
  "removeBoth": "全部移除",
  "removeAll": "全部移除",
  "peekRp": "檢視資源包",
  "peekBp": "檢視行為包",
  "openRpFolder": "開啟資源包資料夾",
  "openBpFolder": "開啟行為包資料夾",
  "exportMcpack": "匯出為 .mcpack",
  "removeAddon": "移除附加元件",
  "removeDismissAddon": "移除 / 略過附加元件",
  "dismissFromCloud": "從雲端略過",
  "createWorld": "建立世界",
  "creating": "正在建立...",
  "exportMcworld": "匯出為 .mcworld",
  "openFolder": "開啟資料夾",
  "removeWorld": "移除世界",
  "savePacks": "儲存套件",
  "saveSettings": "儲存設定",
  "newProfile": "新增",
  "applyToWorld": "套用到世界",
  "createProfile": "建立設定檔",
  "addPacksToProfile": "加入套件",
  "editPacks": "編輯套件",
  "removeFromProfile": "從設定檔移除",
  "applyProfile": "套用設定檔",
  "addPacks_other": "加入 {{count}} 個套件",
  "updateSelection": "更新選取"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "關閉通知",
  "failedScanAddons": "掃描附加元件失敗：{{error}}",
  "failedScanWorlds": "掃描世界失敗：{{error}}",
  "failedStartProviderSignIn": "無法開始提供者登入。",
  "continueSignInBrowser": "請在瀏覽器中繼續登入 {{provider}}。",
  "couldNotStartRestoreOnboarding": "無法開始還原：{{error}}",
  "byosBackupFailedTitle": "雲端備份失敗",
  "byosBackupFailedReauth": "你與 {{provider}} 的連線已過期，因此排程的備份沒有執行。請重新連結以持續保護你的內容。",
  "byosBackupFailedQuota": "你的 {{provider}} 儲存空間已滿，因此無法儲存排程的備份。請釋出空間或調整備份內容。",
  "byosBackupFailedGeneric": "排程的備份失敗：{{message}} 我們會自動重試。開啟 設定 → 雲端 查看詳細資訊。",
  "byosBackupFailedAction": "開啟備份設定",
  "cloudSyncEnabled": "雲端同步功能現已啟用。",
  "controlSyncSettings": "管理同步設定",
  "cloudSyncReminderDesc": "在裝置之間自動同步你的附加元件設定檔和包的中繼資料。",
  "failedLoadSettings": "無法載入設定：{{error}}",
  "failedLoadPaths": "無法載入遊戲資料夾：{{error}}",
  "failedOpenDialog": "無法開啟資料夾選擇器：{{error}}",
  "settingSaveFailed": "設定未能儲存，已恢復先前的值。",
  "settingSaveFailedWithError": "設定未能儲存：{{error}}",
  "themeSwitched": "已切換到 {{variant}}",
  "accentSwitched": "強調色已設為 {{accent}}",
  "languageChanged": "語言已變更為 {{language}}",
  "directoryUpdated": "遊戲資料夾已更新",
  "directoriesAdded": "已新增遊戲資料夾：{{count}}",
  "directoryAlreadyListed": "該資料夾已在清單中。",
  "directoryRemoved": "遊戲資料夾已移除",
  "pathsReset": "遊戲資料夾已恢復預設",
  "cloudSyncToggled": "雲端同步：{{status}}",
  "cloudSyncDisabledAllOff": "雲端同步已停用：所有同步類別都已關閉",
  "profileSyncToggled": "附加元件設定檔同步：{{status}}",
  "packSyncToggled": "包同步：{{status}}",
  "syncFrequencySet": "雲端同步頻率已設為 {{val}}",
  "genericError": "發生錯誤。請再試一次。",
  "removedAddon": "已移除「{{name}}」",
  "failedRemoveAddon": "無法移除附加元件：{{error}}",
  "dismissedFromCloud": "已從雲端略過「{{name}}」",
  "dismissedCloudAddon": "已略過雲端附加元件「{{name}}」",
  "dismissedCloudMetadata_one": "已略過「{{name}}」的 {{count}} 筆雲端中繼資料",
  "dismissedCloudMetadata_other": "已略過「{{name}}」的 {{count}} 筆雲端中繼資料",
  "removedLocalPack_one": "已移除「{{name}}」的本機套件",
  "removedLocalPack_other": "已移除「{{name}}」的本機套件",
  "failedRemoveLocalPack_one": "無法移除「{{name}}」的 {{count}} 個本機套件",
  "failedRemoveLocalPack_other": "無法移除「{{name}}」的 {{count}} 個本機套件",
  "partiallyRemoved": "已部分移除「{{name}}」",
  "exportedAddon": "已匯出「{{name}}」",
  "failedExport": "匯出失敗：{{error}}",
  "cloudOnlyCannotExport": "僅存在於雲端的項目並未安裝在這台電腦上，因此無法匯出。",
  "exportedPacks_one": "已匯出 {{count}} 個套件",
  "exportedPacks_other": "已匯出 {{count}} 個套件",
  "skippedCloudOnlyExport_one": "匯出時略過了 {{count}} 個僅雲端項目。",
  "skippedCloudOnlyExport_other": "匯出時略過了 {{count}} 個僅雲端項目。",
  "bulkExportFailed": "批次匯出失敗：{{error}}",
  "removedAddons_one": "已移除 {{count}} 個附加元件",
  "removedAddons_other": "已移除 {{count}} 個附加元件",
  "failedRemoveAddons_one": "無法移除 {{count}} 個附加元件",
  "failedRemoveAddons_other": "無法移除 {{count}} 個附加元件",
  "copiedToClipboard": "已複製到剪貼簿",
  "failedCopyToClipboard": "無法複製到剪貼簿",
  "worldSettingsSaved": "世界設定已儲存",
  "failedSaveWorldSettings": "無法儲存設定：{{error}}",
  "worldCreated": "世界已建立",
  "failedCreateWorld": "無法建立世界：{{error}}",
  "renamedWorld": "已將世界重新命名為「{{name}}」",
  "failedRenameWorld": "無法重新命名世界：{{error}}",
  "updatedWorldPacks": "已更新「{{name}}」的套件",
  "failedUpdateWorldPacks": "無法更新套件：{{error}}",
  "exportedWorld": "已匯出「{{name}}」",
  "exportedWorlds_other": "已匯出 {{count}} 個世界",
  "removedWorld": "已移除世界「{{name}}」",
  "failedRemoveWorld": "無法移除世界：{{error}}",
  "removedWorlds_other": "已移除 {{count}} 個世界",
  "failedRemoveWorlds_other": "有 {{count}} 個世界無法移除",
  "noValidFiles": "找不到有效的附加元件檔案或資料夾。支援：.mcpack、.mcaddon、.mcworld、.mctemplate、.zip 或資料夾",
  "unableToReadDroppedFiles": "無法讀取拖放檔案的路徑。請改用點選瀏覽。",
  "profileCreated": "已建立設定檔「{{name}}」",
  "profileSaved": "已儲存設定檔「{{name}}」",
  "failedSaveProfile": "無法儲存設定檔：{{error}}",
  "duplicatedProfile": "已複製為「{{name}}」",
  "failedDuplicateProfile": "無法複製設定檔：{{error}}",
  "profileDeleted": "已刪除設定檔「{{name}}」",
  "failedDeleteProfile": "無法刪除設定檔：{{error}}",
  "failedApplyProfile": "無法套用設定檔：{{error}}",
  "failedRefreshProfiles": "無法重新整理設定檔：{{error}}",
  "backupNoItemsChosen": "請至少選擇一個要備份的項目。",
  "backupScopeMinRequired": "至少要保留一個備份類別為已選取",
  "byosBackupDone": "備份完成。",
  "byosBackupNotRun": "備份未執行：{{message}}",
  "byosBackupPartial": "備份已完成，但有些檔案無法上傳。下次會再試一次。",
  "byosBackupUpToDate": "沒有新內容需要備份。你的備份已是最新狀態。",
  "byosSwitchBlockedWhileRunning": "正在進行備份或還原。請等它完成後再切換服務商。",
  "failedDisconnectProvider": "無法中斷服務商連線：{{error}}",
  "failedFetchBackupStatus": "無法取得備份狀態：{{error}}",
  "errorWithText": "錯誤：{{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "更新完成！",
  "checking": "正在檢查更新…",
  "available": "有可用的更新 (v{{version}})",
  "downloading": "正在下載 {{percent}}%",
  "readyToInstall": "可以安裝 v{{version}}",
  "failed": "更新失敗",
  "upToDate": "已是最新版本",
  "viewChangelog": "查看更新紀錄",
  "restartToInstall": "重新啟動以安裝",
  "downloadUpdate": "下載更新",
  "downloadAgain": "重新下載",
  "checkForUpdates": "檢查更新",
  "failedBanner": "我們無法檢查或安裝更新。如果有較新的版本，請從網站安裝。",
  "openWebsite": "開啟網站",
  "dismiss": "關閉"
} satisfies TranslationTree;

export const greeting = {
  "morning": "早安",
  "afternoon": "午安",
  "evening": "晚安"
} satisfies TranslationTree;

export const time = {
  "justNow": "剛剛",
  "minutesAgo": "{{count}} 分鐘前",
  "hoursAgo": "{{count}} 小時前",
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
  "resource": "資源",
  "behavior": "行為",
  "skin": "外觀",
  "world": "世界",
  "resourcePack": "資源包",
  "behaviorPack": "行為包"
} satisfies TranslationTree;

export const stat = {
  "addons": "附加元件",
  "resourcePacks": "資源包",
  "behaviorPacks": "行為包",
  "worlds": "世界",
  "totalSize": "總大小",
  "days": "第 {{count}} 天",
  "inGameDay": "遊戲內天數",
  "lastPlayedAgo": "上次遊玩：{{when}}"
} satisfies TranslationTree;

export const quickActions = {
  "installAddon": "安裝附加元件",
  "importMcaddon": "匯入 .mcaddon 檔案",
  "settings": "設定",
  "configurePaths": "設定路徑與主題"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "最近修改",
  "viewAll": "查看全部",
  "quickActions": "快速動作",
  "storage": "儲存空間",
  "itemSummary": "共有 {{count}} 個項目，總計 {{size}}",
  "byosAttention": "在此問題解決之前，你的內容可能不會被備份。"
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "還沒有項目",
  "noItemsYetDesc": "安裝一些附加元件或建立世界後即可在這裡看到。",
  "addonScanFailed": "無法載入你的附加元件",
  "addonScanFailedDesc": "掃描時發生問題。請在設定中檢查 Minecraft 路徑，然後再試一次。",
  "noMatchingAddons": "沒有相符的附加元件",
  "tryDifferentSearch": "請換個搜尋字詞試試。",
  "noAddonsFound": "找不到附加元件",
  "noAddonsFoundDesc": "請從「安裝」頁面安裝附加元件，或在設定中檢查 Minecraft 路徑。",
  "noWorldsFound": "找不到世界",
  "noWorldsFoundDesc": "請在 Minecraft 中建立世界，或在設定中檢查 Minecraft 路徑。",
  "noMatchingWorlds": "沒有相符的世界",
  "noPacksFound": "找不到套件",
  "noPacksFoundDesc": "請先透過安裝頁面安裝套件。",
  "noPacksMatch": "沒有相符的套件",
  "tryAdjustingFilters": "請嘗試調整篩選條件。",
  "noProfilesYet": "還沒有設定檔",
  "clickNewProfile": "按一下「新增」來建立設定檔。",
  "noProfilesMatch": "沒有相符的設定檔",
  "noPacksAdded": "尚未加入套件。按一下「加入套件」來納入資源包和行為包。",
  "noProfileSelected": "未選取設定檔",
  "noProfileSelectedDesc": "從清單中選取設定檔，或建立新的設定檔，把資源包和行為包組合在一起。",
  "createWorldFirst": "請先建立一個世界。"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "最小化",
  "maximize": "最大化",
  "close": "關閉",
  "clickToViewDetails": "點擊查看詳細資訊",
  "selectMultipleAddons": "選取多個附加元件",
  "exitSelectionMode": "結束選取模式",
  "dismissFromCloud": "從雲端略過",
  "protectedInBackup": "已受備份保護",
  "exportSelected": "匯出所選項目",
  "deleteSelected": "刪除所選項目",
  "memoryTier": "記憶體等級",
  "clickToCopy": "按一下即可複製",
  "selectMultipleWorlds": "選取多個世界",
  "exitSelectionModeWorlds": "結束選取模式",
  "editUsername": "編輯使用者名稱",
  "saveUsername": "儲存使用者名稱"
} satisfies TranslationTree;

export const tabs = {
  "all": "全部",
  "addons": "附加元件",
  "resourcePacks": "資源包",
  "behaviorPacks": "行為包"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "「{{page}}」頁面尚未完成",
  "notBuiltDesc": "Tessaline 的這個部分仍在建置中，將在之後的版本出現在這裡。",
  "account": "帳戶",
  "loadFailed": "無法載入此頁面",
  "addonsTitle": "附加元件",
  "addonsSubtitle": "瀏覽及管理已安裝的附加元件",
  "worldsTitle": "世界",
  "worldsSubtitle": "瀏覽並管理你的 Minecraft 基岩版世界",
  "profilesTitle": "設定檔"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "搜尋",
  "addonsTab": "搜尋附加元件",
  "resourcePacks": "搜尋資源包",
  "behaviorPacks": "搜尋行為包",
  "worlds": "搜尋世界...",
  "packs": "搜尋套件...",
  "filterFiles": "篩選檔案...",
  "profiles": "搜尋設定檔..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "檢視內容",
  "fileCount_other": "{{count}} 個檔案",
  "truncated": "· 僅顯示前 10,000 個項目",
  "loading": "正在載入內容…",
  "openFolder": "開啟資料夾",
  "openFile": "開啟",
  "closePreview": "關閉預覽",
  "expandAll": "全部展開",
  "collapseAll": "全部摺疊",
  "emptyFolder": "此附加元件資料夾是空的。",
  "couldNotRead": "無法讀取附加元件內容。",
  "noFilesMatch": "沒有符合「{{search}}」的檔案",
  "noPreview": "此檔案無法預覽。",
  "linesCount_other": "{{count}} 行",
  "previewTruncated": "預覽已截斷：檔案大於 512 KB。",
  "formatCode": "格式化程式碼",
  "showRaw": "顯示原始碼",
  "findInCode": "在程式碼中尋找 (Ctrl+F)",
  "findPlaceholder": "在檔案中尋找…",
  "noMatches": "沒有相符項目",
  "previousMatch": "上一個相符項目 (Shift+Enter)",
  "nextMatch": "下一個相符項目 (Enter)",
  "wrap": "啟用自動換行",
  "unwrap": "停用自動換行",
  "copyCode": "複製程式碼",
  "copied": "已複製！"
} satisfies TranslationTree;

export const badge = {
  "dev": "開發",
  "addon": "附加元件",
  "rpBp": "資源 + 行為",
  "rpAndBp": "資源包 + 行為包",
  "typePack": "{{type}}包",
  "cloudOnly": "僅雲端",
  "notInstalled": "未安裝在這台電腦上",
  "partiallyInstalled": "部分安裝",
  "partOfAddon": "屬於附加元件",
  "resourcePackShort": "資源",
  "behaviorPackShort": "行為",
  "verified": "已驗證",
  "unverified": "未驗證"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "沒有說明",
  "noDescriptionAvailable": "沒有可用的說明。",
  "profileName": "例如：生存強化、PvP 設定...",
  "profileDescription": "說明這個設定檔的用途...",
  "yourName": "你的名字",
  "username": "使用者名稱",
  "email": "you@example.com",
  "password": "至少 8 個字元",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} 或使用者名稱",
  "yourPassword": "你的密碼",
  "digitCode": "6 位數驗證碼",
  "newPassword": "至少 8 個字元",
  "currentPassword": "你目前的密碼",
  "enterCode": "輸入驗證碼"
} satisfies TranslationTree;

export const metadata = {
  "created": "建立於：{{date}}",
  "updated": "更新於：{{date}}"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v",
  "size": "大小",
  "version": "版本",
  "type": "類型",
  "modified": "修改時間",
  "pack": "套件",
  "uuid": "UUID",
  "manifestFormat": "資訊清單格式",
  "modules": "模組",
  "authors": "作者",
  "license": "授權",
  "homepage": "首頁",
  "generatedWith": "產生工具",
  "packScope": "套件範圍",
  "seed": "種子",
  "worldType": "世界類型",
  "folderName": "資料夾名稱",
  "gameVersion": "遊戲版本",
  "baseGameVersion": "基礎遊戲版本",
  "experiments": "實驗性功能",
  "loadedInCreative": "曾以創造模式開啟",
  "inGameTime": "遊戲內時間",
  "lastPlayed": "上次遊玩"
} satisfies TranslationTree;

export const detail = {
  "linkedWith": "已與 {{name}}（{{type}}）連結",
  "cloudOnlyInfo": "此套件存在於你的雲端中繼資料中，但並未安裝在這台電腦上。",
  "minecraftVersion": "Minecraft",
  "minecraftVersionValue": "{{version}} 或更新版本",
  "modifiedAgo": "修改於{{time}}",
  "subpacks": "子套件（{{count}}）",
  "usedInWorlds": "用於 {{count}} 個世界",
  "usedInWorlds_one": "用於 {{count}} 個世界",
  "usedInWorlds_other": "用於 {{count}} 個世界",
  "notActiveInWorlds": "目前未在任何世界中啟用。",
  "activeInGlobalResources": "此套件已在全域資源中啟用"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "技術詳細資料",
  "gameMode": "遊戲模式",
  "difficulty": "難度",
  "requireResourcePacks": "需要資源套件",
  "spawnX": "重生點 X",
  "spawnY": "重生點 Y",
  "spawnZ": "重生點 Z",
  "cheatsEnabled": "已啟用作弊",
  "worldSettings": "世界設定",
  "gameRules": "遊戲規則",
  "cheats": "作弊",
  "achievements": "成就",
  "generatorOld": "舊版",
  "generatorInfinite": "無限",
  "generatorFlat": "平坦",
  "generatorUnknown": "不明",
  "experimentsCount": "已啟用 {{count}} 項",
  "experimentsNone": "無",
  "activePacks": "已啟用的套件（{{count}}）",
  "managePacks": "為此世界新增或移除套件",
  "noActivePacks": "沒有已啟用的套件",
  "rpCount_other": "🎨 {{count}} 個資源套件",
  "bpCount_other": "⚙️ {{count}} 個行為套件",
  "achievementsDisabled": "成就已停用",
  "achievementsEnabled": "成就已啟用",
  "basic": "基本",
  "worldName": "世界名稱",
  "myWorldOptional": "我的世界（選填）",
  "myWorldDefault": "我的世界",
  "seed": "種子",
  "random": "隨機",
  "worldType": "世界類型",
  "gameplay": "玩法",
  "options": "選項",
  "enableCheats": "啟用作弊",
  "showCoordinates": "顯示座標",
  "startWithMap": "開局攜帶地圖",
  "bonusChest": "獎勵箱"
} satisfies TranslationTree;

export const modal = {
  "leaveUnsavedBody": "個人檔案的變更尚未儲存。要離開此頁面並捨棄變更嗎？",
  "leaveWithoutSaving": "不儲存並離開",
  "stayOnPage": "留在此頁面",
  "exitConfirmTitle": "正在備份或還原",
  "exitConfirmBody": "雲端備份或還原作業正在進行。現在結束可能會中斷檔案作業，造成資料不完整或損毀。確定要結束嗎？",
  "exitCancel": "繼續執行",
  "exitForce": "仍要結束",
  "restoreCloudBackupsTitle": "在此裝置上還原你的雲端備份",
  "restoreCloudBackupsBody1": "我們找到了 <strong>{{provider}}</strong> 的現有備份設定。",
  "restoreCloudBackupsBody2": "連結 {{provider}} 以繼續，接著我們會開啟復原中心...",
  "remindMeLater": "稍後提醒我",
  "noNever": "不，永遠不要",
  "openingSignIn": "正在開啟 {{provider}} 登入...",
  "restoreFrom": "從 {{provider}} 還原",
  "areYouSure": "確定嗎？",
  "changeDirectoryWarning": "變更遊戲資料夾會改變 Tessaline 顯示和管理的包和世界。要繼續嗎？",
  "removeDirectoryWarning": "停止掃描 {{path}}？資料夾中的內容不會被刪除。",
  "removeAddonTitle": "移除附加元件",
  "dismissCloudAddonTitle": "略過雲端附加元件",
  "removeAddonBody": "確定要移除「{{name}}」嗎？套件檔案將移至資源回收筒。",
  "dismissCloudAddonBody": "確定要略過「{{name}}」嗎？這會從雲端移除中繼資料卡片，但不影響本機檔案。",
  "dismissBothCloudBody": "確定要從雲端略過「{{name}}」並移除本機套件嗎？這會從雲端移除中繼資料卡片，並將套件檔案移至資源回收筒。",
  "removeDismissMixedBody": "確定要移除或略過所選項目嗎？本機檔案將移至資源回收筒，雲端中繼資料項目將被移除。",
  "removeBothLocalBody": "確定要移除「{{name}}」的兩個本機套件嗎？套件檔案將移至資源回收筒。",
  "removeAddonsTitle_one": "移除 {{count}} 個附加元件",
  "removeAddonsTitle_other": "移除 {{count}} 個附加元件",
  "bulkRemoveBody_one": "確定要移除 {{count}} 個附加元件嗎？所選附加元件的檔案將全部移至資源回收筒。",
  "bulkRemoveBody_other": "確定要移除 {{count}} 個附加元件嗎？所選附加元件的檔案將全部移至資源回收筒。",
  "createNewWorld": "建立新世界",
  "manageWorldPacksTitle": "管理世界套件",
  "removeWorld": "移除世界",
  "removeWorldBody": "確定要移除 <strong>{{name}}</strong> 嗎？世界檔案將移至資源回收筒。",
  "removeWorlds_other": "移除 {{count}} 個世界",
  "removeWorldsBody_other": "確定要移除 <strong>{{count}} 個世界</strong>嗎？所選世界的所有檔案將移至資源回收筒。",
  "deleteProfileTitle": "刪除設定檔",
  "deleteProfileBody": "確定要刪除 {{name}} 嗎？此動作無法復原。",
  "applyProfileTitle": "將設定檔套用到世界",
  "applyProfileBody": "將 {{name}} 套用到一個世界。該世界目前的資源包和行為包將被取代。",
  "applyProfileSummary": "將套用 {{rpCount}} 個資源包和 {{bpCount}} 個行為包。",
  "missingPacksTitle": "部分套件尚未安裝",
  "missingPacksBody": "{{name}} 包含這台電腦上尚未安裝的套件。如果繼續，只會將已安裝的套件套用到世界。",
  "addPacksTitle": "將套件加入設定檔",
  "disconnectProvider": "中斷 {{provider}} 連線",
  "disconnectProviderDesc": "要在所有已登入的裝置上中斷 {{provider}} 連線嗎？除非你在下方選擇刪除，否則雲端備份會保留。",
  "switchProvider": "切換到 {{provider}}",
  "switchProviderConfirm": "切換服務商",
  "switchProviderDesc": "從 {{oldProvider}} 切換到 {{newProvider}} 會中斷 {{oldProvider}} 的連線，並在 {{newProvider}} 上重新開始備份。除非你在下方刪除，否則現有的 {{oldProvider}} 備份不會變動。這會變更所有已登入裝置上的連線。",
  "switchProviderDeleteRemote": "同時刪除我在 {{provider}} 上的 Tessaline 備份"
} satisfies TranslationTree;

export const bulk = {
  "selected": "已選取 {{count}} 項",
  "noneSelected": "未選取",
  "exportSelected": "將所選世界匯出到資料夾",
  "deleteSelected": "刪除所選世界"
} satisfies TranslationTree;

export const sort = {
  "date": "日期",
  "size": "大小",
  "name": "名稱",
  "newestFirst": "最新優先",
  "oldestFirst": "最舊優先",
  "largestFirst": "最大優先",
  "smallestFirst": "最小優先",
  "aToZ": "A → Z",
  "zToA": "Z → A",
  "prefix": "排序：",
  "newest": "最新",
  "oldest": "最舊",
  "largest": "最大",
  "smallest": "最小"
} satisfies TranslationTree;

export const gameMode = {
  "survival": "生存",
  "creative": "創造",
  "adventure": "冒險",
  "spectator": "旁觀",
  "hardcore": "極限"
} satisfies TranslationTree;

export const difficulty = {
  "peaceful": "和平",
  "easy": "簡單",
  "normal": "普通",
  "hard": "困難"
} satisfies TranslationTree;

export const gameRules = {
  "groupGeneral": "世界一般設定",
  "groupSpawn": "世界重生點",
  "groupPlayer": "玩家與玩法",
  "groupCombat": "戰鬥與傷害",
  "groupEnvironment": "世界與環境機制",
  "groupCheatsMaster": "總開關",
  "groupCycles": "環境與循環",
  "groupCommands": "玩法與指令",
  "groupAdvanced": "進階參數",
  "showCoordinates": "顯示座標",
  "immediateRespawn": "立即重生",
  "pvp": "友軍傷害",
  "fallDamage": "摔落傷害",
  "fireDamage": "火焰傷害",
  "drowningDamage": "溺水傷害",
  "fireSpreads": "火焰蔓延",
  "tntExplodes": "TNT 爆炸",
  "mobLoot": "生物戰利品",
  "naturalRegeneration": "自然回復",
  "tileDrops": "方塊掉落",
  "respawnBlocksExplode": "重生方塊爆炸",
  "daylightCycle": "日夜循環",
  "weatherCycle": "天氣循環",
  "mobSpawning": "生物生成",
  "mobGriefing": "生物破壞",
  "entityDrops": "實體掉落",
  "keepInventory": "保留物品欄",
  "commandBlocks": "指令方塊",
  "educationFeatures": "Minecraft 教育版功能",
  "randomTickSpeed": "隨機刻速度",
  "max4096": "最大 4096"
} satisfies TranslationTree;

export const warning = {
  "achievementsDisabled": "成就將被停用",
  "achievementsDisabledCreative": "切換到創造模式將永久停用此世界的成就。",
  "achievementsDisabledCheats": "啟用作弊將永久停用此世界的成就。"
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "世界名稱不可超過 50 個字元。",
  "worldNameChars": "世界名稱包含無效字元。",
  "profileNameRequired": "請輸入設定檔名稱"
} satisfies TranslationTree;

export const status = {
  "unsaved": "未儲存",
  "unsavedParen": "（未儲存）",
  "installed": "已安裝",
  "missing": "缺少",
  "verified": "已驗證",
  "notVerified": "未驗證：請在收件匣中尋找驗證郵件。",
  "unsavedChanges": "你有未儲存的變更"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "設定檔圖示",
  "profileName": "設定檔名稱",
  "description": "說明",
  "optional": "（選填）",
  "packs": "套件",
  "displayName": "顯示名稱",
  "username": "使用者名稱",
  "email": "電子郵件",
  "password": "密碼",
  "emailOrUsername": "電子郵件或使用者名稱",
  "emailAddress": "電子郵件地址",
  "verificationCode": "驗證碼",
  "newPassword": "新密碼",
  "currentPassword": "目前密碼",
  "emailVerificationCode": "電子郵件驗證碼",
  "privateProfile": "私人個人資料",
  "privateProfileDesc": "只有你能看到你的個人資料"
} satisfies TranslationTree;

export const packType = {
  "resource": "資源",
  "behavior": "行為",
  "other": "其他",
  "dev": "開發",
  "addonRpBp": "附加元件 · 資源 + 行為",
  "addonDev": "附加元件 · 資源 + 行為 · 開發"
} satisfies TranslationTree;

export const pack = {
  "resourcePackVersion": "資源包 · v{{version}}",
  "behaviorPackVersion": "行為包 · v{{version}}"
} satisfies TranslationTree;

export const profile = {
  "packCount_other": "{{count}} 個套件",
  "packCounts": "資源 {{resource}} · 行為 {{behavior}}"
} satisfies TranslationTree;

export const dangerZone = {
  "deleteProfileDesc": "永久移除此設定檔。已安裝的套件和世界不受影響。"
} satisfies TranslationTree;

export const packPicker = {
  "selectionCount": "已選取 {{checked}} 個 · 顯示 {{shown}} 個"
} satisfies TranslationTree;

export const units = {
  "bytes": " B",
  "kilobytes": " KB",
  "megabytes": " MB",
  "gigabytes": " GB"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "只能略過資源包或行為包的雲端中繼資料。",
  "authNotConfigured": "登入尚未設定",
  "authConfigDesc": "請在 .env 檔案中設定 MAIN_VITE_SUPABASE_URL 和 MAIN_VITE_SUPABASE_PUBLISHABLE_KEY。",
  "allFieldsRequired": "所有欄位皆為必填。",
  "emailPasswordRequired": "需要填寫電子郵件和密碼。",
  "enterEmailAddress": "請輸入電子郵件地址",
  "fillRequiredFields": "請填寫所有必填欄位。",
  "noAccountEmail": "此帳戶未連結電子郵件地址。",
  "verificationCodeRequired": "需要填寫驗證碼。",
  "currentPasswordRequired": "需要填寫目前密碼。",
  "newPasswordRequired": "需要填寫新密碼。",
  "usernameRequired": "需要填寫使用者名稱。",
  "usernameSpaces": "使用者名稱不能包含空格。",
  "usernameLength": "使用者名稱長度必須為 {{min}}-{{max}} 個字元。",
  "usernameChars": "使用者名稱只能使用字母、數字、底線和連字號。",
  "displayNameRequired": "需要填寫顯示名稱。",
  "displayNameLength": "顯示名稱長度必須介於 {{min}} 到 {{max}} 個字元之間。",
  "emailRequired": "需要填寫電子郵件。",
  "invalidEmail": "請輸入有效的電子郵件地址。",
  "passwordLength": "密碼長度至少須為 {{min}} 個字元。",
  "passwordLetter": "密碼必須至少包含一個字母。",
  "passwordNumber": "密碼必須至少包含一個數字。",
  "identifierRequired": "需要填寫電子郵件或使用者名稱。",
  "signInForBackupProvider": "連結備份服務商之前，請先登入你的雲端帳戶。",
  "service": {
    "noAnswerInTime": "服務未能及時回應。",
    "accountUnreachable": "Tessaline 無法連線至帳戶服務。請檢查網路連線後再試一次。",
    "cloudUnreachable": "Tessaline 無法連線至雲端服務。請檢查網路連線後再試一次。",
    "updateUnreachable": "Tessaline 無法連線至更新服務。請檢查網路連線後再試一次。",
    "accountHttpError": "帳戶服務回傳了錯誤（HTTP {{status}}）。請稍後再試。",
    "cloudHttpError": "雲端服務回傳了錯誤（HTTP {{status}}）。請稍後再試。",
    "accountUnreadable": "帳戶服務傳來 Tessaline 無法讀取的回覆。請稍後再試。",
    "cloudUnreadable": "雲端服務傳來 Tessaline 無法讀取的回覆。請稍後再試。",
    "providerUnreadable": "{{provider}} 傳來 Tessaline 無法讀取的回覆。請稍後再試。",
    "providerUnreachable": "Tessaline 無法連線至 {{provider}}：請檢查網路連線。",
    "providerTimeout": "{{provider}} 未能及時回應：請檢查網路連線後再試一次。",
    "storageUnreachable": "Tessaline 無法連線至你的雲端儲存空間：請檢查網路連線。",
    "storageTimeout": "你的雲端儲存空間未能及時回應：請檢查網路連線後再試一次。",
    "cloudServiceUnreachable": "Tessaline 無法連線至雲端服務：請檢查網路連線。",
    "cloudServiceTimeout": "雲端服務未能及時回應：請檢查網路連線後再試一次。"
  }
} satisfies TranslationTree;

export const toggle = {
  "devPacks": "開發套件"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const profileIcon = {
  "description": "系統會為此設定檔產生獨特的圖示。",
  "regenerate": "重新產生"
} satisfies TranslationTree;

export const skins = {
  "title": "外觀",
  "tabs": {
    "viewer": "檢視器",
    "editor": "編輯器"
  },
  "toast": {
    "failedLoad": "無法載入外觀庫：{{error}}"
  },
  "viewer": {
    "library": "外觀庫",
    "refresh": "重新整理外觀庫",
    "searchPlaceholder": "搜尋外觀...",
    "clearSearch": "清除搜尋",
    "skinCount_one": "{{count}} 個外觀",
    "skinCount_other": "{{count}} 個外觀",
    "devBadge": "開發",
    "noSkins": "找不到外觀",
    "noSkinsDesc": "安裝外觀包即可開始",
    "noActiveSkin": "未選取外觀",
    "customSkins": "自訂外觀",
    "edit": "編輯外觀",
    "animations": "動畫",
    "animationIdle": "待機",
    "animationWalk": "行走",
    "animationRun": "奔跑",
    "animationWave": "揮手",
    "modelSteve": "史蒂夫",
    "modelAlex": "艾利克斯",
    "modelClassicShort": "經典",
    "modelSlimShort": "纖細",
    "resetZoom": "重設縮放",
    "bgDark": "深色",
    "bgLight": "淺色",
    "bgTransparent": "透明",
    "previewUnavailable": "無法使用 3D 預覽",
    "webglNotSupported": "此瀏覽器不支援 WebGL",
    "failedLoad": "無法載入外觀"
  },
  "editor": {
    "autosaveRecovered": "已復原未儲存的外觀編輯",
    "save": "儲存",
    "saveShortcut": "Ctrl+S",
    "saved": "外觀已儲存",
    "saveError": "無法儲存外觀",
    "skinCreated": "已建立新外觀",
    "importError": "無法匯入外觀",
    "invalidFormat": "外觀格式無效。需要 64x64 或 64x32 的 PNG。",
    "copySuffix": "複本",
    "undo": "復原",
    "redo": "重做",
    "grid": "顯示格線",
    "brushSizeValue": "筆刷：{{size}}px",
    "checkerboardTheme": "棋盤格主題",
    "checkerboardLight": "淺色",
    "checkerboardDark": "深色",
    "unsavedChanges": "你有未儲存的變更",
    "unsavedChangesDesc": "離開前要儲存變更嗎？",
    "saveChanges": "儲存變更",
    "discardChanges": "捨棄變更",
    "tools": {
      "pencil": "鉛筆",
      "eraser": "橡皮擦",
      "fill": "填滿",
      "picker": "滴管",
      "pencilShortcut": "P",
      "eraserShortcut": "E",
      "fillShortcut": "G",
      "pickerShortcut": "I"
    },
    "colors": {
      "recent": "最近使用的顏色"
    },
    "bodyParts": {
      "previewTitle": "3D 部位",
      "showAll": "全部顯示",
      "hidePart": "隱藏{{part}}",
      "showPart": "顯示{{part}}",
      "head": "頭",
      "body": "身體",
      "rightArm": "右臂",
      "leftArm": "左臂",
      "rightLeg": "右腿",
      "leftLeg": "左腿"
    },
    "region": {
      "face": {
        "top": "頂面",
        "bottom": "底面",
        "right": "右側",
        "left": "左側",
        "front": "正面",
        "back": "背面"
      },
      "layer": {
        "base": "基礎層",
        "outer": "外層"
      },
      "unused": "未使用區域（遊戲中不會顯示）"
    },
    "paintLayer": {
      "label": "繪製圖層",
      "auto": "自動",
      "base": "基礎",
      "outer": "外層",
      "autoHint": "繪製游標下的圖層，並在整個筆畫中停留在該圖層",
      "baseHint": "只繪製基礎層。外層會變淡，方便看到下方內容",
      "outerHint": "只繪製外層，包括其中的空白處"
    },
    "view": {
      "view2d": "2D 版面",
      "view3d": "3D 版面",
      "zoomIn": "放大",
      "zoomOut": "縮小",
      "resetView": "重設檢視"
    },
    "templates": {
      "title": "範本",
      "blank": "空白",
      "steve": "史蒂夫",
      "alex": "艾利克斯"
    },
    "landing": {
      "title": "外觀編輯器",
      "subtitle": "建立、匯入和編輯 Minecraft 外觀",
      "newSkin": "新增外觀",
      "newSkinDesc": "從空白畫布或範本開始",
      "openLibrary": "從外觀庫開啟",
      "openLibraryDesc": "編輯外觀庫中現有的外觀",
      "importFile": "從檔案匯入",
      "importFileDesc": "將 PNG 檔案匯入為新外觀",
      "recent": "最近開啟",
      "noRecent": "沒有最近開啟的外觀。建立或匯入一個即可開始。",
      "justNow": "剛剛",
      "minutesAgo_one": "{{count}} 分鐘前",
      "minutesAgo_other": "{{count}} 分鐘前",
      "hoursAgo_one": "{{count}} 小時前",
      "hoursAgo_other": "{{count}} 小時前",
      "daysAgo_one": "{{count}} 天前",
      "daysAgo_other": "{{count}} 天前",
      "searchPlaceholder": "搜尋外觀...",
      "noSkinsInLibrary": "找不到外觀"
    },
    "newDialog": {
      "title": "新增外觀",
      "nameLabel": "外觀名稱",
      "namePlaceholder": "新增外觀",
      "create": "建立",
      "blankDesc": "從透明畫布開始",
      "steveDesc": "使用原版史蒂夫範本",
      "alexDesc": "使用原版艾利克斯範本"
    },
    "saveAsDialog": {
      "title": "另存新檔",
      "nameLabel": "新外觀名稱",
      "namePlaceholder": "外觀複本",
      "save": "儲存"
    },
    "fileMenu": {
      "label": "檔案",
      "newSkin": "新增外觀",
      "openLibrary": "從外觀庫開啟",
      "importFile": "從檔案匯入",
      "openRecent": "最近開啟",
      "save": "儲存",
      "saveAs": "另存新檔",
      "saveAsPng": "另存為 PNG",
      "close": "關閉"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "正在備份 {{percent}}%",
  "byosRestoring": "正在還原 {{percent}}%",
  "byosWorking": "正在備份…"
} satisfies TranslationTree;

export const install = {
  "title": "安裝",
  "subtitle": "安裝附加元件套件、世界和外觀",
  "installing": "正在安裝...",
  "installingDesc": "正在檢查每個來源，只安裝有效的內容",
  "browseFiles": "瀏覽檔案",
  "browseFolders": "瀏覽資料夾",
  "dragDropTitle": "拖放附加元件檔案或資料夾",
  "dropFilesHere": "將檔案或資料夾放在這裡！",
  "clickToBrowse": "或在下方選擇檔案或資料夾",
  "folderFormat": "資料夾",
  "installedCount_other": "已安裝 {{count}} 個目標",
  "filesNeedingAttention_other": "其中 {{count}} 個檔案需要處理",
  "installationFailed": "安裝失敗。",
  "processLog": "處理記錄",
  "detailsShow": "詳細資料",
  "detailsHide": "隱藏詳細資料",
  "kind": {
    "pack": "套件",
    "bundle": "組合包",
    "world": "世界",
    "java_shader": "Java 版光影套件",
    "java_resource_pack": "Java 版資源套件",
    "unknown": "未知"
  },
  "action": {
    "installed": "已安裝",
    "updated": "已更新",
    "downgraded": "已降級",
    "reinstalled": "已重新安裝"
  },
  "status": {
    "skipped": "已略過",
    "installed": "已安裝",
    "partial": "部分完成",
    "failed": "失敗"
  },
  "dependency": {
    "missingNamed": "{{pack}} 需要一個尚未安裝的配套包（ID：{{uuid}}）。請從同一下載頁面取得並安裝。",
    "missing": "套件已安裝，但找不到一個或多個必要的搭配套件。請查看下載頁面並安裝所有必要的搭配套件。",
    "missingBundle": "已安裝可用的套件。此組合包參照了一個未包含的額外搭配套件，但附加元件可能仍可正常運作。如有問題，請查看原始下載頁面或聯絡作者。"
  },
  "issue": {
    "noContent": "其中沒有找到 Minecraft: Bedrock Edition 的包或世界：請確認你下載的是 Bedrock Edition 版本。",
    "copyFailed": "無法將檔案複製到遊戲資料夾：請檢查磁碟可用空間，然後重新安裝。",
    "trashFailed": "已安裝，但無法將下載的檔案移到資源回收筒：如果不再需要，請自行刪除。",
    "damaged": "檔案已損毀或不完整：請重新下載。",
    "fileNotFound": "檔案已不在原處：它已被移動或刪除。請從目前的位置重新選擇。",
    "unsupportedType": "無法安裝此類檔案：請選擇 .mcpack、.mcaddon、.mcworld、.mctemplate 或 .zip 檔案，或一個資料夾。",
    "unsafePaths": "此檔案試圖寫入自身資料夾以外的位置，因此未安裝：請從可信任的來源取得。",
    "unsafeSourceFolder": "此資料夾位於遊戲的資料資料夾內：請改為選擇下載的檔案或資料夾。",
    "tooLarge": "檔案過大或包含的檔案過多，無法安全安裝。",
    "duplicate": "同一個包在這次安裝中出現了兩次：只安裝了一份。",
    "javaShader": "這是 Minecraft Java Edition 的光影包：Bedrock Edition 無法使用。"
  },
  "javaResourcePack": "這似乎是 Minecraft Java 版資源套件。基岩版無法安裝 Java 版資源套件。",
  "report": {
    "button": "回報問題",
    "tooltip": "將此附加元件的資訊清單和錯誤傳送給開發者以便修正。不會包含任何檔案路徑或個人資料。",
    "sending": "正在傳送…",
    "sentShort": "已回報",
    "sent": "謝謝！你的回報已送出。",
    "failed": "無法傳送回報。"
  },
  "section": {
    "installedItems": "已安裝的項目",
    "repairsApplied": "已套用的修復",
    "needsAttention": "需要處理"
  },
  "repairs": {
    "extractedPacks_other": "已從此檔案解壓縮 {{count}} 個套件"
  },
  "icon": {
    "missing": "此套件缺少圖示",
    "suggest": "我們為你產生了一個。加入後即可在 Minecraft 中使用。",
    "regenerate": "重新產生",
    "save": "加入圖示",
    "saving": "正在加入...",
    "saved": "已將圖示加入套件。",
    "saveFailed": "無法加入圖示：{{error}}"
  },
  "downgrade": {
    "kept": "已保留已安裝的較新版本 {{installed}}；未安裝版本 {{incoming}}。",
    "keptUnknown": "已保留已安裝的較新版本；未安裝較舊的版本。",
    "title": "要安裝舊版本嗎？",
    "body": "一個或多個所選檔案比已安裝的版本更舊。",
    "confirm": "仍要安裝舊版本嗎？",
    "button": "安裝舊版本",
    "cancelled": "已取消安裝舊版本的附加元件。"
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "探索並下載社群作品",
  "searchPlaceholder": "搜尋專案...",
  "sortLabel": "專案排序",
  "categoryLabel": "專案分類",
  "sort": {
    "updated": "最近更新",
    "newest": "最新",
    "popular": "最受歡迎",
    "random": "隨機"
  },
  "filters": {
    "all": "全部專案",
    "addon": "附加元件",
    "texture": "材質包",
    "world": "世界 / 範本",
    "script": "腳本 / 工具",
    "skin": "外觀包"
  },
  "category": {
    "addon": "附加元件",
    "texture": "材質包",
    "world": "世界/地圖",
    "script": "腳本",
    "skin": "外觀"
  },
  "by": "作者",
  "connectionError": "無法連線至線上市集。",
  "connectionErrorDesc": "無法連線至市集服務。請檢查網路連線後再試一次。",
  "noProjects": "找不到專案",
  "noProjectsHint": "請嘗試調整篩選條件或搜尋字詞。",
  "showingRange": "顯示第 {{first}}–{{last}} 個專案,共 {{total}} 個",
  "backToBrowse": "返回瀏覽",
  "getPack": "取得資源包",
  "tabs": {
    "description": "說明",
    "gallery": "圖庫與媒體"
  },
  "noScreenshots": "沒有可用的截圖",
  "previousScreenshot": "上一張截圖",
  "nextScreenshot": "下一張截圖",
  "projectInfo": "專案資訊",
  "version": "版本",
  "updated": "更新時間",
  "installs": "安裝次數",
  "status": "狀態",
  "verified": "已驗證",
  "getContent": "取得內容",
  "downloadCurseforge": "從 CurseForge 下載",
  "downloadMcpedl": "從 MCPEDL 下載",
  "wiki": "Wiki / 文件",
  "sourceCode": "原始碼",
  "loading": "正在載入專案...",
  "loadingDetails": "正在載入專案詳細資料...",
  "noDownloadLink": "此專案沒有可供下載的 CurseForge 頁面。",
  "noProjectsYet": "市集中還沒有可顯示的專案。"
} satisfies TranslationTree;

export const auth = {
  "createAccount": "建立你的帳戶",
  "welcomeBack": "歡迎回來",
  "signupSubtitle": "加入 Tessaline，同步你的個人資料和設定。",
  "signinSubtitle": "登入以存取你的個人資料和已儲存的設定。",
  "createAccountTab": "建立帳戶",
  "signInTab": "登入",
  "signUpWithGoogle": "使用 Google 註冊",
  "signUpWithXbox": "使用 Xbox 註冊",
  "signInWithGoogle": "使用 Google 登入",
  "signInWithXbox": "使用 Xbox 登入",
  "googleSignInBrowserOpened": "已開啟瀏覽器視窗進行 Google 登入。請在那裡完成登入，然後回到這裡。",
  "googleSignInFailed": "無法開始 Google 登入。",
  "xboxSignInBrowserOpened": "已開啟瀏覽器視窗進行 Xbox 登入。請在那裡完成登入，然後回到這裡。",
  "xboxSignInFailed": "無法開始 Xbox 登入。",
  "or": "或",
  "passwordHint": "至少 8 個字元，包含一個字母和一個數字。",
  "usernameHint": "3-24 個字元：字母、數字、_、-",
  "checkingUsername": "正在檢查使用者名稱是否可用...",
  "checkingError": "檢查使用者名稱時發生錯誤。請再試一次。",
  "usernameAvailable": "使用者名稱可以使用。",
  "usernameTaken": "此使用者名稱已被使用。",
  "accountCreated": "帳戶已建立",
  "verificationSent": "我們已傳送驗證郵件至 {{email}}。你可以在下方輸入 6 位數驗證碼，或點選郵件中的連結完成驗證。",
  "verificationOptions": "請選擇下方任一方式驗證你的帳戶。",
  "verificationCodeLabel": "6 位數驗證碼",
  "verificationCodeHint": "輸入驗證郵件中的驗證碼。",
  "invalidVerificationCode": "驗證碼必須剛好是 6 位數字。",
  "noPendingVerification": "找不到待驗證的郵件。請重新建立帳戶。",
  "enterVerificationCode": "請輸入郵件中的 6 位數驗證碼。",
  "preferEmailLink": "想使用郵件中的連結？在收件匣中點選它，然後回到這裡繼續。",
  "checkEmailTitle": "查看你的電子郵件",
  "checkEmailLinkSent": "我們已傳送驗證連結至 {{email}}。請開啟連結，然後回到這裡完成登入。",
  "checkEmailLinkSentNoAddress": "我們已傳送驗證連結至你的電子郵件。請開啟連結，然後回到這裡完成登入。",
  "checkEmailAutoHint": "當你回到此視窗時，Tessaline 會再次檢查。找不到郵件？請查看垃圾郵件資料夾。",
  "forgotPassword": "忘記密碼？",
  "forgotDesc": "輸入你的電子郵件，我們會傳送重設密碼的連結。",
  "resetLinkSent": "如果有帳戶使用 {{email}}，我們已傳送設定新密碼的連結給它。請開啟連結，設定新密碼，然後在這裡登入。",
  "forgotCodeDesc": "驗證碼已傳送到你的電子郵件。請在下方輸入驗證碼和新密碼。",
  "usernameEditHint": "點選編輯以變更使用者名稱。",
  "usernameUnchanged": "使用者名稱未變更。",
  "passwordMustBeDifferent": "新密碼必須與目前密碼不同。",
  "checkInbox": "請在收件匣中尋找重新驗證碼。",
  "verifyEmailBanner": "請驗證你的電子郵件地址以解鎖所有功能。",
  "googleConnectedAs": "已連結為 {{email}}",
  "googleConnected": "已連結 Google 帳戶",
  "googleNotConnected": "未連結",
  "connectGoogle": "連結 Google",
  "googleConnectBrowserOpened": "已開啟瀏覽器視窗連結 Google。請在那裡完成程序，然後回到這裡。",
  "googleConnectFailed": "無法開始連結 Google 帳戶。",
  "xboxConnectedAs": "已連結為 {{email}}",
  "xboxConnected": "已連結 Xbox 帳戶",
  "xboxNotConnected": "未連結",
  "connectXbox": "連結 Xbox",
  "xboxConnectBrowserOpened": "已開啟瀏覽器視窗連結 Xbox。請在那裡完成程序，然後回到這裡。",
  "xboxConnectFailed": "無法開始連結 Xbox 帳戶。"
} satisfies TranslationTree;

export const avatar = {
  "formatHint": "PNG、JPG、JPEG、WEBP · 最大 2 MB · 裁切並縮放為 512×512",
  "uploadCustom": "上傳自訂頭像",
  "customAvatarAlt": "自訂頭像",
  "custom": "自訂",
  "avatarAlt": "頭像"
} satisfies TranslationTree;

export const section = {
  "profile": "個人資料",
  "security": "安全性",
  "avatar": "頭像",
  "avatarDesc": "使用內建頭像，或上傳你自己的個人資料圖片",
  "identity": "身分",
  "privacy": "隱私",
  "changePassword": "變更密碼",
  "changePasswordDesc": "輸入目前密碼，選擇新密碼，然後以郵件驗證碼確認",
  "accountEmail": "帳戶電子郵件",
  "accountEmailDesc": "連結到此帳戶的電子郵件地址",
  "googleAccount": "Google 帳戶",
  "googleAccountDesc": "連結 Google 帳戶以便更快登入",
  "xboxAccount": "Xbox 帳戶",
  "xboxAccountDesc": "連結 Xbox 帳戶以便更快登入"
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
