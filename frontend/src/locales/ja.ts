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
        "keepAppOpen": "少しの間アプリを開いたままにしてください。",
        "checkingBackup": "復元の前に選んだバックアップを確認しています。",
        "cleaningUpRestore": "後片付けをして復元を完了しています。",
        "countOf": "{{total}} 件中 {{completed}} 件",
        "lookingForChanges": "同期する変更を探しています。",
        "puttingFilesBack": "ファイルを元の場所に戻しています。",
        "restoringFiles": "ファイルを復元中: {{countText}}",
        "scanning": "アイテムを確認中: {{countText}}",
        "sendingChanges": "変更されたファイルをクラウドに送っています。",
        "uploadingFiles": "ファイルをアップロード中: {{countText}}",
        "wrappingUp": "最終状態を保存して仕上げています。",
        "writingSnapshot": "バックアップのバージョン情報を書き込んでいます。"
      },
      "title": "クラウドバックアップ",
      "description": "ワールド、パック、スキンを自分のクラウドストレージにバックアップします。",
      "unavailableTitle": "クラウドバックアップは利用できません",
      "health": {
        "reconnect": {
          "title": "バックアップを続けるには {{provider}} に再接続してください",
          "desc": "{{provider}} アカウントへのアクセスが期限切れか、取り消されました。既存のバックアップは安全です。一度再接続すれば、サインイン中のすべてのデバイスで再び使えます。"
        },
        "off": {
          "title": "クラウドバックアップはオフです",
          "desc": "新しいバックアップは作られていません。既存のバックアップは {{provider}} に残っています。"
        },
        "quota": {
          "title": "{{provider}} のストレージがいっぱいです",
          "desc": "前回のバックアップを保存できませんでした。{{provider}} の空き容量を増やすか、バックアップする内容やバックアップポイントを減らしてから、もう一度お試しください。"
        },
        "restoreAvailable": {
          "title": "この PC にないバックアップが見つかりました",
          "desc": "{{provider}} に、ここにないワールドやパックがあります。復元して取り戻しましょう。"
        },
        "failing": {
          "title": "前回のバックアップは完了しませんでした",
          "desc": "理由: {{error}}",
          "retry": "{{when}}に再試行します。"
        },
        "firstBackup": {
          "title": "最初のバックアップの準備ができました",
          "desc": "下でバックアップする内容を確認してから、最初のバックアップを始めてください。大きなワールドがあると最初は時間がかかることがあります。"
        },
        "stale": {
          "title": "最後のバックアップ: {{time}}",
          "desc": "しばらくバックアップされていません。バックアップの時刻にアプリを開いておくか、今すぐバックアップしてください。"
        },
        "protected": {
          "title": "コンテンツはバックアップされています",
          "desc": "最後のバックアップ {{time}}、{{provider}} に保存済み。",
          "descNoDate": "{{provider}} に保存済み。"
        },
        "catchUpNote": "その時刻にアプリが閉じている場合は、次に起動したときにバックアップします。",
        "factItems": "バックアップ内のアイテム",
        "factLast": "前回のバックアップ",
        "factNext": "次回のバックアップ",
        "factPoints": "バックアップポイント",
        "minecraftBlocksBackup": "バックアップするには Minecraft を閉じてください。ゲームを開いたままだと書き込み途中のワールドが保存されるおそれがあります。",
        "minecraftOpen": "Minecraft が開いています。閉じるまでバックアップは待機します。",
        "never": "なし",
        "nextManual": "「今すぐバックアップ」を選んだときだけ",
        "nextStartup": "アプリの起動時",
        "retryAt": "再試行 {{when}}",
        "startFirstBackup": "最初のバックアップを開始",
        "turnOn": "クラウドバックアップをオンにする",
        "whenOn": "{{day}} {{time}}",
        "whenToday": "今日 {{time}}",
        "whenTomorrow": "明日 {{time}}"
      },
      "backupNow": "今すぐバックアップ",
      "backupVersions": "保存するバックアップポイント",
      "connected": "{{provider}} に接続済み。",
      "connectedWithEmail": "{{provider}} に接続済み（{{email}}）。",
      "connection": "接続",
      "dismiss": "閉じる",
      "enableByos": "クラウドバックアップを有効にする",
      "saved": "保存しました",
      "storageCalculating": "このアプリが使っているバックアップ容量: 計算中...",
      "storageProvider": "ストレージプロバイダー",
      "storageUnavailable": "このアプリが使っているバックアップ容量: 取得できません。",
      "storageUsed": "このアプリが使っているバックアップ容量: {{bytes}}{{updating}}",
      "switchProviderDesc": "バックアップの保存先は一度に 1 つのプロバイダーです。変更はサインイン中のすべてのデバイスに適用されます。",
      "turnOffDesc": "オフの間は新しいバックアップは作られません。既存のバックアップは残ります。",
      "whatToBackup": "バックアップする内容",
      "whatToBackupDesc": "バックアップに含めるコンテンツの種類とアイテムを選びます。",
      "scopeKeepNote": "種類のチェックを外すと、その種類の新しいバックアップは止まります。保存済みのコピーは期限が来るまで残ります。",
      "retentionOptions": {
        "5": "バックアップポイント 5 個（クラウド容量を最小限に）",
        "10": "バックアップポイント 10 個（おすすめ）",
        "15": "バックアップポイント 15 個（履歴を最大に）"
      },
      "retentionOptionsCustom_other": "バックアップポイント {{count}} 個",
      "retentionSpan": {
        "days_other": "毎日のバックアップなら、少なくとも {{count}} 日前まで戻れます。変更のない日はバックアップポイントを使いません。",
        "weeks_other": "毎週のバックアップなら、少なくとも {{count}} 週間前まで戻れます。変更のない週はバックアップポイントを使いません。",
        "untimed": "変更が見つかったバックアップごとにバックアップポイントを 1 つ使います。上限に達すると最も古いものが削除されます。"
      },
      "account": {
        "resolving": "アカウントの接続を読み込んでいます…",
        "unavailable": "接続サービスを利用できません。バックアップは安全です。後でもう一度試します。",
        "migration_conflict": "このデバイスには別のクラウド接続があります。使う接続を選んでください。",
        "legacy_owner_required": "このデバイスに保存された接続があなたのアカウントのものであることを確認してください。",
        "disconnect_pending": "接続解除は保留中です。オンラインになると再試行します。",
        "description": "ストレージの接続はアカウントに保存されるため、サインイン中のすべてのデバイスで使えます。",
        "reconnect": "{{provider}} に再接続",
        "replace": "アカウントの接続を置き換える",
        "replaceConfirm": "すべてのデバイスの接続をこのデバイスの接続で置き換えますか？既存のバックアップは残ります。",
        "retryDisconnect": "接続解除を再試行",
        "saved": "接続はアカウントに安全に保存されました。",
        "useAccount": "アカウントの接続を使う",
        "associate": "このアカウントに保存"
      },
      "setup": {
        "title": "ワールドとパックをバックアップ",
        "desc": "Tessaline はワールド、パック、スキンのコピーをあなた自身の Google Drive または Dropbox に保存します。ファイルはあなたのストレージに残り、この PC でも別の PC でも復元できます。",
        "step1": "ストレージを接続する",
        "step2": "バックアップする内容を選ぶ",
        "step3": "最初のバックアップを実行する",
        "connectHint": "接続してサインイン"
      },
      "itemScope": {
        "modeLabel": "バックアップするアイテム",
        "everything": "チェックした種類のすべてのアイテム",
        "everythingDesc": "これらの種類の新しいアイテムは自動でバックアップされます。特定のアイテムを除外することもできます。",
        "chosen": "選んだアイテムだけをバックアップ",
        "chosenDesc": "選んだアイテムだけです。新しいアイテムは追加するまでバックアップされません。",
        "skippedTitle": "除外したアイテム",
        "skippedCount": "除外: {{count}}",
        "skippedNone": "除外しているものはありません。",
        "includedCount": "個別にオン: {{count}}",
        "chooseSkipped": "除外するアイテムを選ぶ",
        "chosenTitle": "選んだアイテム",
        "chosenCount": "選択: {{count}}",
        "chosenNone": "まだ何も選ばれていないため、何もバックアップされません。",
        "chooseItems": "アイテムを選ぶ",
        "typesLabel": "バックアップする種類",
        "typesLockedNote": "種類はすべてのアイテムをバックアップするときに適用されます。選んだアイテムの場合は、選んだものだけがバックアップされます。",
        "localNote": "選んだアイテムや除外したアイテムは、この PC にだけ保存されます。",
        "saveFailed": "設定を保存できませんでした。",
        "picker": {
          "titleSkip": "除外するアイテムを選ぶ",
          "titleChoose": "バックアップするアイテムを選ぶ",
          "descSkip": "バックアップに含めたくないものにチェックを付けます。それ以外は、後で追加したアイテムも含めてすべてバックアップされます。",
          "descChoose": "チェックしたアイテムだけがバックアップされます。後で追加したアイテムは、ここでチェックするまでバックアップされません。",
          "dev": "開発中",
          "empty": "この PC にワールド、パック、スキンが見つかりませんでした。",
          "keepNote": "除外したアイテムのバックアップ済みコピーは、保存するバックアップポイントから外れるまで残ります。",
          "loadFailed": "この PC のアイテムを一覧にできませんでした: {{error}}",
          "loading": "ワールド、パック、スキンを探しています…",
          "needOne": "少なくとも 1 つのアイテムにチェックを付けてください。",
          "noMatches": "検索に一致するアイテムはありません。",
          "search": "名前で検索",
          "skipNone": "除外なし。{{total}} 個のアイテムすべてをバックアップします。",
          "skipSummary": "{{total}} 個中 {{count}} 個を除外",
          "skippedTag": "除外",
          "summary": "バックアップ対象: {{total}} 個中 {{count}} 個",
          "filter": {
            "all": "すべて",
            "worlds": "ワールド",
            "addons": "アドオン",
            "resource": "リソース",
            "behavior": "ビヘイビア",
            "skins": "スキン"
          }
        }
      },
      "progress": {
        "backupInProgress": "バックアップ中",
        "checkingFiles": "ファイルを確認しています",
        "finishingBackup": "バックアップを仕上げています",
        "finishingRestore": "復元を仕上げています",
        "preparingRestore": "復元を準備しています",
        "restoreInProgress": "復元中",
        "restoring": "ファイルを復元しています",
        "saving": "バックアップを保存しています",
        "uploading": "変更されたファイルをアップロードしています",
        "workingOnBackup": "バックアップを処理しています"
      },
      "schedule": {
        "title": "スケジュールと履歴",
        "desc": "バックアップを実行するタイミングと、保存するバックアップポイントの数です。",
        "label": "スケジュール",
        "manualOnly": "手動のみ",
        "daily": "毎日",
        "weekly": "毎週",
        "startupOnly": "起動時のみ",
        "dailyBackupTime": "毎日のバックアップ時刻",
        "weeklyBackupDay": "毎週のバックアップ曜日",
        "weeklyBackupTime": "毎週のバックアップ時刻"
      },
      "scope": {
        "worlds": "ワールド",
        "resourcePacks": "リソースパック",
        "behaviorPacks": "ビヘイビアパック",
        "skins": "スキン",
        "includeDevPacks": "開発中のパックを含める"
      },
      "recovery": {
        "title": "リカバリーセンター",
        "restoreFromBackup": "バックアップから復元",
        "refreshList": "リストを更新",
        "restoreEverything": "すべて復元",
        "restoreEverythingDesc": "このPCにない、または古くなっている保存済みアイテムをすべて戻します",
        "restoreSelected_other": "選択項目を復元 ({{count}})",
        "searchPlaceholder": "名前で検索...",
        "clearSearch": "検索をクリア",
        "filterAll": "すべてのコンテンツ",
        "filterWorlds": "ワールド",
        "filterResourcePacks": "リソースパック",
        "filterBehaviorPacks": "ビヘイビアーパック",
        "filterSkins": "スキン",
        "sortLabel": "並べ替え",
        "sortRecent": "最近バックアップした順",
        "sortName": "名前 (A-Z)",
        "sortVersions": "バージョン数",
        "savedItems": "保存済みアイテム",
        "selectAllShown": "表示中のアイテムをすべて選択",
        "selectedCount_other": "{{count}} 件選択中",
        "itemCount_other": "アイテム: {{count}}",
        "selectItem": "{{name}} を選択",
        "versionCount_other": "{{count}} バージョン",
        "lastBackup": "最終バックアップ: {{date}}",
        "versionTimeline": "バックアップのバージョン",
        "latestVersion": "最新",
        "changedFilesCount_other": "変更されたファイル: {{count}}",
        "restoreToMinecraft": "Minecraft に復元",
        "inProgress": "復元中",
        "preparing": "復元を準備中",
        "noItemSelected": "リストからアイテムを選ぶと、バージョン履歴と復元オプションが表示されます。",
        "noMatchingItems": "フィルターまたは検索に一致するアイテムはありません。",
        "noSavedItems": "バックアップのバージョンはまだありません。まずバックアップを実行してから、ここに戻って保存済みアイテムを参照したり、後で復元したりしてください。",
        "noSavedItemsYet": "保存済みアイテムはまだありません",
        "itemTypeWorld": "ワールド",
        "itemTypeResource": "リソースパック",
        "itemTypeBehavior": "ビヘイビアーパック",
        "itemTypeSkin": "スキン",
        "itemFallback": "アイテム",
        "statusModifiedLocally": "ローカルで変更済み",
        "statusNotOnDevice": "現在インストールされていません",
        "statusNewerInCloud": "クラウドに新しいバージョンがあります",
        "statusInSync": "すべて同期済み",
        "descModifiedLocallyWorld": "このPCのワールドはこのバックアップと異なります。何かが変わる前に、別のコピーとして復元するか置き換えるかを選びます。",
        "descModifiedLocallyItem": "このPCのコピーはこのバックアップと異なります。何かが変わる前に、残すか置き換えるかを選びます。",
        "descNotOnDevice": "このアイテムはバックアップに保存されていますが、Minecraft にはありません。復元するとインストールされます。",
        "descNewerInCloud": "このバックアップのバージョンには、ローカルに反映されていない変更があります。復元すると更新されます。",
        "descInSync": "ローカルのファイルはこのバックアップのスナップショットと一致しています。復元の必要はありません。",
        "everythingInSync": "すべて同期済み",
        "exportAsWorld": ".mcworld としてエクスポート",
        "exportAsPack": ".mcpack としてエクスポート",
        "exportSuccess": "{{name}} をエクスポートしました",
        "exportFailed": "エクスポートに失敗しました: {{error}}",
        "missingContentBanner": "バックアップ済みのアイテムの一部がこのPCにありません。すべて復元して戻すか、下でアイテムを選んでください。",
        "minecraftBlocksRestore": "復元するには Minecraft を閉じてください。ゲームを開いたまま復元するとワールドが壊れるおそれがあります。",
        "started": "復元を開始しました",
        "done": "復元が完了しました。",
        "copyNote": "コピーとして復元したワールドは、名前の後に「(Restored」と日付が付いてワールド一覧に表示されます。",
        "partial": "復元は終わりましたが、一部のファイルを復元できませんでした。もう一度試すか、それらのアイテムを 1 つずつ復元してください。",
        "selectVersion": "復元する前にバックアップのバージョンを選択してください。",
        "selectItemFirst": "復元するアイテムを 1 つ以上選択してください。",
        "chooseVersion": "バックアップのバージョンを選んでください",
        "loadFailed": "バックアップのバージョンを読み込めませんでした: {{error}}",
        "confirm": {
          "recoverAllTitle": "すべてのアイテムを復元",
          "restoreSelectedTitle_other": "選択したアイテムを復元 ({{count}})",
          "restoringFrom": "復元元:",
          "snapshotLabel": "バックアップポイント",
          "changedFiles_other": "変更ファイル {{count}} 件",
          "restoreFromSummary": "復元する前に、このPCで何が変わるかを確認してください。",
          "statInSync": "同期済み",
          "statToRestore": "復元対象",
          "statConflicts": "競合",
          "noConflicts": "不足している {{missing}} 件を復元し、{{pending}} 件をバックアップから更新します。すでに最新のアイテムは変更されません。",
          "hasConflicts_other": "{{count}} 件のアイテムに、バックアップと異なるローカルの変更があります。",
          "policyTitle": "競合の解決ルール",
          "policySafe": "安全モード (推奨)",
          "policySafeDesc": "競合するワールドは新しいコピーとして復元し、ローカルのパック/スキンは残します。既存のローカル作業は上書きされません。",
          "policySkip": "競合するアイテムをスキップ",
          "policySkipDesc": "不足しているアイテムだけを復元します。ローカルで変更したワールド、パック、スキンはそのまま残します。",
          "policyCustom": "アイテムごとに確認",
          "policyCustomDesc": "アイテムごとの競合解決を開き、競合する各アイテムの扱いを決めます。",
          "policyOverwrite": "ローカルの変更をすべて上書き",
          "policyOverwriteDesc": "ローカルのファイルをすべてバックアップのバージョンで置き換えます。警告: 保存されていないローカルの変更は失われます。",
          "proceed": "復元を続行",
          "selectedNotInSnapshot_other": "選択したアイテムのうち {{count}} 件はこのバックアップポイントにないため復元されません。上で別のバックアップポイントを選ぶか、各アイテムのバージョン履歴から復元してください。"
        },
        "conflicts": {
          "title": "復元の競合を解決",
          "desc": "復元する前に、競合の解決方法を選んでください。",
          "filesCount_other": "競合するファイルが {{count}} 件見つかりました",
          "restoreAsCopy": "新しいコピーとして復元 (安全な既定)",
          "restoreAsCopyDesc": "別のワールドのコピーとして復元するので、現在のローカルのワールドは安全でそのままです。",
          "overwriteLocal": "ローカルのワールドを上書き",
          "overwriteLocalDesc": "ローカルのワールドをバックアップのバージョンで完全に置き換えます。",
          "overwriteLocalPack": "ローカルのパックを上書き",
          "overwriteLocalPackDesc": "ローカルのパックのファイルをバックアップのバージョンで完全に置き換えます。",
          "overwriteLocalSkin": "ローカルのスキンを上書き",
          "overwriteLocalSkinDesc": "ローカルのスキンをバックアップのバージョンで完全に置き換えます。",
          "skip": "スキップ",
          "skipDesc": "現在のローカルのワールドを残し、復元しません。",
          "skipPack": "パックをスキップ",
          "skipPackDesc": "現在のローカルのパックを残し、復元しません。",
          "skipSkin": "スキンをスキップ",
          "skipSkinDesc": "現在のローカルのスキンを残し、復元しません。",
          "apply": "適用して復元"
        }
      },
      "toggle": {
        "title": "クラウドバックアップに含める",
        "hint": "このアイテムをクラウドバックアップに含めるかどうかを選びます。種類ごとの設定より優先されます。",
        "never": "まだバックアップされていません",
        "backedUp": "バックアップ済み {{when}}",
        "outdated": "変更は未バックアップ · 最終バックアップ {{when}}",
        "versionHistory": "バージョン履歴",
        "versionHistoryHint": "以前にバックアップしたバージョンを表示して復元します",
        "saveFailed": "設定を保存できませんでした。"
      }
    },
    "accountTitle": "アカウント",
    "accountDesc": "アカウントを使うと、プロファイルと設定をすべてのデバイスでそろえられます。",
    "accountUnavailableTitle": "アカウントは利用できません",
    "signedInAs": "{{name}} としてサインイン中",
    "notSignedIn": "サインインしていません",
    "manageAccount": "アカウントを管理",
    "syncMetadataTitle": "クラウド同期(メタデータのみ)",
    "syncUnavailableTitle": "クラウド同期は利用できません",
    "sync": "クラウド同期",
    "syncDesc": "アドオンプロファイルとパックのメタデータをクラウドアカウントと自動で同期し、起動時に最新のクラウドデータを取得します。",
    "signInToEnable": "この機能を使うにはサインインしてください。",
    "statusOnline": "クラウドの状態: オンライン",
    "statusDisabled": "クラウドの状態: 無効",
    "uploading_one": "保留中の変更 {{count}} 件をアップロード中",
    "uploading_other": "保留中の変更 {{count}} 件をアップロード中",
    "lastSynced": "最終同期: {{date}}",
    "syncProfiles": "アドオンプロファイルを同期",
    "syncProfilesDesc": "アドオンプロファイルをクラウドにバックアップして同期します。",
    "syncPacks": "パックを同期",
    "syncPacksDesc": "パックのメタデータをクラウドにバックアップして同期します(アドオン、リソースパック、ビヘイビアーパック)。",
    "syncFrequency": "同期の頻度",
    "syncFrequencyDesc": "データをクラウドと同期するタイミングを選びます。どの間隔でも起動時に同期します。",
    "syncTrigger": {
      "onEachEdit": "編集のたびに",
      "onStartupOnly": "起動時のみ",
      "every15m": "15 分ごと",
      "every30m": "30 分ごと",
      "every1h": "1 時間ごと",
      "every2h": "2 時間ごと"
    },
    "gate": {
      "title": "クラウドを使うにはサインイン",
      "description": "Tessaline アカウントにサインインすると、アドオンプロファイルとパックのメタデータをデバイス間で同期したり、クラウドバックアップを設定したりできます。",
      "signInButton": "サインイン"
    }
  },
  "language": {
    "fallbackMessage": "翻訳ファイルが見つからないため英語を使用しています",
    "failedChange": "言語を変更できませんでした",
    "title": "言語",
    "description": "インターフェイスの言語です。パックやワールドのテキストはそれぞれの言語のままです。",
    "systemOption": "システムの言語",
    "note": "ゲームのファイルから来るメッセージはそのまま表示されます。"
  },
  "title": "設定",
  "subtitle": "Tessaline を好みに合わせて設定します",
  "notAvailableInBuild": "この機能はこのビルドではまだ利用できません。",
  "tabs": {
    "appearance": "外観",
    "installation": "インストール",
    "skinEditor": "スキンエディター",
    "updates": "アップデート",
    "cloud": "クラウド",
    "directories": "フォルダー",
    "language": "言語",
    "about": "このアプリについて"
  },
  "appearance": {
    "title": "外観",
    "description": "インターフェイスの見た目を選びます。変更はすぐに反映されます。",
    "interfaceStyle": "インターフェイスのスタイル",
    "interfaceStyleDesc": "アプリ全体の見た目です。",
    "workshop": "ワークショップ",
    "classic": "クラシック",
    "bedrock": "Bedrock",
    "accentColor": "アクセントカラー",
    "accentColorDesc": "現在のスタイルの強調表示、ボタン、選択に使われます。",
    "accentOptions": {
      "green": "グリーン",
      "brown": "ブラウン",
      "blue": "ブルー",
      "red": "レッド",
      "violet": "バイオレット"
    },
    "colorMode": "カラーモード",
    "colorModeDesc": "システムに合わせるか、常にダークまたはライトを使います。",
    "colorModeOptions": {
      "system": "システム",
      "dark": "ダーク",
      "light": "ライト"
    },
    "interfaceSize": "インターフェイスのサイズ",
    "interfaceSizeDesc": "文字やコントロールを小さく、または大きくします。",
    "interfaceSizeNames": {
      "compact": "コンパクト",
      "default": "標準",
      "comfortable": "ゆったり"
    },
    "interfaceSizeReset": "リセット",
    "interfaceSizeError": "インターフェイスのサイズを変更できませんでした。",
    "emberCompanion": "ねこの Ember",
    "emberCompanionDesc": "Bedrock テーマに住む小さな猫です。アプリを探検したり、昼寝したり、遊んだり、あなたの操作に反応したりします。なでたり、鼻をつついたり、抱き上げたりしてみてください。",
    "holidayDecorations": "ホリデーデコレーション",
    "holidayDecorationsDesc": "冬の休暇の間、タイトルバーと Marketplace ボタンに雪が積もり、Ember にはお祝いの帽子が付きます。12 月 1 日から 1 月 6 日まで表示されます。"
  },
  "installation": {
    "title": "インストール",
    "description": "パック、アドオン、ワールドをインストールするときの動作です。",
    "moveSourceToTrash": {
      "label": "インストールしたファイルをごみ箱に移動",
      "description": "インストールに成功すると、元のファイルをごみ箱に移動します。"
    },
    "downgradeBehavior": "古いバージョン",
    "downgradeBehaviorDesc": "インストールでパックが古いバージョンに置き換わる場合の動作です。",
    "downgradeBehaviorOptions": {
      "ask": "毎回確認する",
      "allow": "常に許可する"
    },
    "historyRetention": "インストール履歴",
    "historyRetentionDesc": "インストールページの履歴に残す件数です。",
    "historyRetentionOptions": {
      "10": "10 件",
      "25": "25 件",
      "50": "50 件",
      "100": "100 件",
      "200": "200 件"
    },
    "historyRetentionCustom": "{{count}} 件"
  },
  "skinEditor": {
    "title": "スキンエディター",
    "description": "スキンページのスキンエディターの既定値です。",
    "canvasSection": "キャンバス",
    "editingSection": "編集",
    "recentSection": "最近の項目",
    "defaultView": "既定の表示",
    "defaultViewDesc": "エディターを開いたときの表示です。",
    "defaultViewOptions": {
      "2d": "テクスチャ",
      "3d": "モデル"
    },
    "showGrid": "ピクセルグリッド",
    "showGridDesc": "エディターを開いたときにテクスチャ上にグリッドを表示します。",
    "gridColor": "グリッドの色",
    "gridColorOptions": {
      "white": "白",
      "black": "黒"
    },
    "gridStyle": "グリッドの濃さ",
    "gridStyleOptions": {
      "subtle": "薄い",
      "normal": "普通",
      "strong": "濃い"
    },
    "canvasTheme": "キャンバスの背景",
    "canvasThemeDesc": "透明なピクセルの後ろに表示する市松模様です。",
    "canvasThemeOptions": {
      "light": "明るい",
      "dark": "暗い"
    },
    "previewBackground": "プレビューの背景",
    "previewBackgroundOptions": {
      "transparent": "透明",
      "dark": "暗い",
      "light": "明るい"
    },
    "historyLimit": "元に戻す履歴",
    "historyLimitDesc": "スキンごとに元に戻せる手順の数です。",
    "historySteps": "{{count}} 手順",
    "autosaveDelay": "自動保存",
    "autosaveDelayDesc": "変更してから作業が保存されるまでの速さです。",
    "autosaveDelayOptions": {
      "fast": "速い",
      "normal": "普通",
      "relaxed": "ゆっくり"
    },
    "recentSkinsLimit": "最近のスキン",
    "recentSkinsLimitDesc": "エディターが覚えておく最近開いたスキンの数です。",
    "recentSkinsCount": "{{count}} 個",
    "clearRecent": "最近のリストを消去",
    "clearRecentDesc": "最近開いたスキン、または最近使った色を消去します。",
    "clearRecentSkins": "スキンを消去",
    "clearRecentColors": "色を消去",
    "recentSkinsCleared": "最近のスキンを消去しました",
    "recentColorsCleared": "最近の色を消去しました",
    "reset": "設定をリセット",
    "resetDesc": "スキンエディターのすべての設定を既定値に戻します。",
    "resetButton": "既定値に戻す",
    "resetDone": "スキンエディターの設定をリセットしました",
    "saveFailed": "スキンエディターの設定を保存できませんでした。もう一度お試しください。"
  },
  "updates": {
    "title": "アップデート",
    "description": "Tessaline を最新に保つ方法です。",
    "autoDownload": "アップデートを自動でダウンロード",
    "autoDownloadDesc": "新しいバージョンをバックグラウンドでダウンロードし、好きなときにインストールします。",
    "autoDownloadOpts": {
      "on": "オン",
      "off": "オフ"
    }
  },
  "directories": {
    "title": "ゲームフォルダー",
    "description": "Tessaline がパックとワールドを表示する Minecraft のフォルダーです。",
    "warning": "Minecraft がデータを別の場所に保存している場合にのみ変更してください。一覧から外れたフォルダーのコンテンツは表示されません。",
    "primary": "メイン",
    "shared": "共有",
    "profile": "プロファイル",
    "loading": "フォルダーを読み込み中...",
    "none": "ゲームフォルダーが見つかりません。",
    "open": "フォルダーを開く",
    "change": "変更",
    "chooseFolder": "フォルダーを選択",
    "remove": "削除",
    "removeNamed": "{{path}} を削除",
    "addFolders": "フォルダーを追加",
    "resetToDefault": "既定に戻す",
    "unavailableTitle": "ゲームフォルダーは利用できません"
  },
  "about": {
    "title": "このアプリについて",
    "version": "バージョン {{version}}",
    "description": "Tessaline は、このコンピューター上の Minecraft: Bedrock Edition のパック、アドオン、ワールド、スキンを管理します。",
    "changelog": "変更履歴",
    "community": "コミュニティ",
    "legal": "法的情報",
    "read": "読む",
    "feedback": {
      "title": "フィードバックを送る",
      "description": "うまくいっている点や改善できる点を教えてください。1 分もかかりません。",
      "openButton": "フィードバックを送信",
      "formTitle": "フィードバックを共有",
      "formDescription": "使い心地を評価し、必要ならコメントを添えてください。",
      "ratingPrompt": "Tessaline の評価は?",
      "starLabel_one": "星 {{count}} つ",
      "starLabel_other": "星 {{count}} つ",
      "commentLabel": "追加のコメント(任意)",
      "commentPlaceholder": "気に入った点、気に入らなかった点、今後見たいものなど...",
      "counter": "{{count}} / 1200",
      "submit": "フィードバックを送信",
      "chooseRating": "送信する前に星の数を選んでください。",
      "thanks": "フィードバックありがとうございます!",
      "error": "エラー: {{error}}"
    },
    "discord": "Discord コミュニティ",
    "discordDesc": "コミュニティサーバーで作品を共有したり、質問したり、新機能の情報を受け取ったりしましょう。",
    "joinDiscord": "Discord に参加",
    "kofi": "プロジェクトを支援",
    "kofiDesc": "Tessaline は空き時間に作られています。少額の寄付が開発の支えになります。",
    "supportButton": "寄付する",
    "privacyPolicy": "プライバシーポリシー",
    "privacyPolicyDesc": "Tessaline が保存・送信する情報とその理由です。",
    "terms": "利用規約",
    "termsDesc": "Tessaline とそのオンラインサービスの利用条件です。"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "読み込み中...",
  "cancel": "キャンセル",
  "selectAll": "すべて選択",
  "deselectAll": "選択を解除",
  "close": "閉じる",
  "saving": "保存中...",
  "enabled": "有効",
  "disabled": "無効",
  "signIn": "サインイン",
  "refresh": "再読み込み",
  "select": "選択",
  "clear": "クリア",
  "dismiss": "非表示にする",
  "delete": "削除",
  "tryAgain": "再試行",
  "peekInside": "中身を見る",
  "openFolder": "フォルダーを開く",
  "prev": "前へ",
  "next": "次へ",
  "showingRange": "{{total}} 件中 {{first}}–{{last}} 件",
  "failedDismissCloudMetadata": "クラウドのメタデータを非表示にできませんでした: {{error}}",
  "exportedFailed": "エクスポート {{exported}} 件、失敗 {{failed}} 件",
  "save": "保存",
  "rename": "名前を変更",
  "manage": "管理",
  "collapse": "折りたたむ",
  "expand": "展開",
  "on": "オン",
  "off": "オフ",
  "yes": "はい",
  "no": "いいえ",
  "unknown": "不明",
  "error": "エラー",
  "unexpectedError": "予期しないエラー",
  "duplicate": "複製",
  "discard": "破棄",
  "applying": "適用中...",
  "doNotApply": "適用しない",
  "applySubset": "インストール済みのパックを適用",
  "reset": "リセット",
  "createAccount": "アカウントを作成",
  "verifyAndSignIn": "コードを確認してサインインへ",
  "usedEmailLink": "メールのリンクを使ったのでサインインへ",
  "resendVerification": "確認メールを再送信",
  "backToCreateAccount": "アカウント作成に戻る",
  "iveVerifiedEmail": "メールを確認しました",
  "useDifferentAccount": "別のアカウントを使う",
  "backToSignIn": "サインインに戻る",
  "sendResetEmail": "再設定メールを送信",
  "resetPassword": "パスワードを再設定",
  "show": "表示",
  "hide": "隠す",
  "signOut": "サインアウト",
  "resendEmail": "メールを再送信",
  "uploading": "アップロード中...",
  "saveChanges": "変更を保存",
  "resendCode": "コードを再送信",
  "sendNewCode": "新しいコードを送信",
  "sendVerificationCode": "確認コードを送信",
  "verifyAndUpdate": "確認して更新",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "接続を解除"
} satisfies TranslationTree;

export const colorPicker = {
  "open": "色を選択",
  "area": "彩度と明度",
  "hue": "色相",
  "hex": "16進カラー",
  "red": "赤",
  "green": "緑",
  "blue": "青"
} satisfies TranslationTree;

export const button = {
  "export": "エクスポート",
  "delete": "削除",
  "dismissBoth": "両方を非表示",
  "removeDismiss": "削除 / 非表示",
  "removeBoth": "両方を削除",
  "removeAll": "すべて削除",
  "peekRp": "RP の中身",
  "peekBp": "BP の中身",
  "openRpFolder": "RP フォルダーを開く",
  "openBpFolder": "BP フォルダーを開く",
  "exportMcpack": ".mcpack としてエクスポート",
  "removeAddon": "アドオンを削除",
  "removeDismissAddon": "アドオンを削除 / 非表示",
  "dismissFromCloud": "クラウドから非表示",
  "createWorld": "ワールドを作成",
  "creating": "作成中...",
  "exportMcworld": ".mcworld としてエクスポート",
  "openFolder": "フォルダーを開く",
  "removeWorld": "ワールドを削除",
  "savePacks": "パックを保存",
  "saveSettings": "設定を保存",
  "newProfile": "新規",
  "applyToWorld": "ワールドに適用",
  "createProfile": "プロファイルを作成",
  "addPacksToProfile": "パックを追加",
  "editPacks": "パックを編集",
  "removeFromProfile": "プロファイルから外す",
  "applyProfile": "プロファイルを適用",
  "addPacks_other": "{{count}} 個のパックを追加",
  "updateSelection": "選択を更新"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "通知を閉じる",
  "failedScanAddons": "アドオンのスキャンに失敗しました: {{error}}",
  "failedScanWorlds": "ワールドのスキャンに失敗しました: {{error}}",
  "failedStartProviderSignIn": "プロバイダーのサインインを開始できませんでした。",
  "continueSignInBrowser": "ブラウザーで {{provider}} へのサインインを続けてください。",
  "couldNotStartRestoreOnboarding": "復元を開始できませんでした: {{error}}",
  "byosBackupFailedTitle": "クラウドバックアップに失敗しました",
  "byosBackupFailedReauth": "{{provider}} との接続の期限が切れたため、予定のバックアップは実行されませんでした。コンテンツを保護し続けるには再接続してください。",
  "byosBackupFailedQuota": "{{provider}} のストレージがいっぱいのため、予定のバックアップを保存できませんでした。空き容量を増やすか、バックアップする内容を調整してください。",
  "byosBackupFailedGeneric": "予定のバックアップに失敗しました: {{message}} 自動で再試行します。詳細は 設定 → クラウド を開いてください。",
  "byosBackupFailedAction": "バックアップ設定を開く",
  "cloudSyncEnabled": "クラウド同期が有効になりました。",
  "controlSyncSettings": "同期の設定",
  "cloudSyncReminderDesc": "アドオンプロファイルとパックのメタデータをデバイス間で自動的に同期します。",
  "failedLoadSettings": "設定を読み込めませんでした: {{error}}",
  "failedLoadPaths": "ゲームフォルダーを読み込めませんでした: {{error}}",
  "failedOpenDialog": "フォルダーの選択画面を開けませんでした: {{error}}",
  "settingSaveFailed": "設定を保存できなかったため、以前の値に戻しました。",
  "settingSaveFailedWithError": "設定を保存できませんでした: {{error}}",
  "themeSwitched": "{{variant}} に切り替えました",
  "accentSwitched": "アクセントカラーを {{accent}} にしました",
  "languageChanged": "言語を {{language}} に変更しました",
  "directoryUpdated": "ゲームフォルダーを更新しました",
  "directoriesAdded": "ゲームフォルダーを追加しました: {{count}}",
  "directoryAlreadyListed": "そのフォルダーはすでに一覧にあります。",
  "directoryRemoved": "ゲームフォルダーを削除しました",
  "pathsReset": "ゲームフォルダーを既定に戻しました",
  "cloudSyncToggled": "クラウド同期: {{status}}",
  "cloudSyncDisabledAllOff": "クラウド同期を無効にしました: すべてのカテゴリがオフです",
  "profileSyncToggled": "アドオンプロファイルの同期: {{status}}",
  "packSyncToggled": "パックの同期: {{status}}",
  "syncFrequencySet": "クラウド同期の頻度を {{val}} にしました",
  "genericError": "問題が発生しました。もう一度お試しください。",
  "removedAddon": "「{{name}}」を削除しました",
  "failedRemoveAddon": "アドオンを削除できませんでした: {{error}}",
  "dismissedFromCloud": "「{{name}}」をクラウドから非表示にしました",
  "dismissedCloudAddon": "クラウドのアドオン「{{name}}」を非表示にしました",
  "dismissedCloudMetadata_one": "「{{name}}」のクラウドメタデータ {{count}} 件を非表示にしました",
  "dismissedCloudMetadata_other": "「{{name}}」のクラウドメタデータ {{count}} 件を非表示にしました",
  "removedLocalPack_one": "「{{name}}」のローカルパックを削除しました",
  "removedLocalPack_other": "「{{name}}」のローカルパックを削除しました",
  "failedRemoveLocalPack_one": "「{{name}}」のローカルパック {{count}} 件を削除できませんでした",
  "failedRemoveLocalPack_other": "「{{name}}」のローカルパック {{count}} 件を削除できませんでした",
  "partiallyRemoved": "「{{name}}」の一部を削除しました",
  "exportedAddon": "「{{name}}」をエクスポートしました",
  "failedExport": "エクスポートに失敗しました: {{error}}",
  "cloudOnlyCannotExport": "クラウドにのみある項目は、このコンピューターにインストールされていないためエクスポートできません。",
  "exportedPacks_one": "{{count}} 件のパックをエクスポートしました",
  "exportedPacks_other": "{{count}} 件のパックをエクスポートしました",
  "skippedCloudOnlyExport_one": "エクスポート中にクラウドのみの項目 {{count}} 件をスキップしました。",
  "skippedCloudOnlyExport_other": "エクスポート中にクラウドのみの項目 {{count}} 件をスキップしました。",
  "bulkExportFailed": "一括エクスポートに失敗しました: {{error}}",
  "removedAddons_one": "{{count}} 件のアドオンを削除しました",
  "removedAddons_other": "{{count}} 件のアドオンを削除しました",
  "failedRemoveAddons_one": "{{count}} 件のアドオンを削除できませんでした",
  "failedRemoveAddons_other": "{{count}} 件のアドオンを削除できませんでした",
  "copiedToClipboard": "クリップボードにコピーしました",
  "failedCopyToClipboard": "クリップボードにコピーできませんでした",
  "worldSettingsSaved": "ワールド設定を保存しました",
  "failedSaveWorldSettings": "設定を保存できませんでした: {{error}}",
  "worldCreated": "ワールドを作成しました",
  "failedCreateWorld": "ワールドを作成できませんでした: {{error}}",
  "renamedWorld": "ワールド名を「{{name}}」に変更しました",
  "failedRenameWorld": "ワールド名を変更できませんでした: {{error}}",
  "updatedWorldPacks": "「{{name}}」のパックを更新しました",
  "failedUpdateWorldPacks": "パックを更新できませんでした: {{error}}",
  "exportedWorld": "「{{name}}」をエクスポートしました",
  "exportedWorlds_other": "{{count}} 個のワールドをエクスポートしました",
  "removedWorld": "ワールド「{{name}}」を削除しました",
  "failedRemoveWorld": "ワールドを削除できませんでした: {{error}}",
  "removedWorlds_other": "{{count}} 個のワールドを削除しました",
  "failedRemoveWorlds_other": "{{count}} 個のワールドを削除できませんでした",
  "noValidFiles": "有効なアドオンのファイルまたはフォルダーが見つかりません。対応形式: .mcpack、.mcaddon、.mcworld、.mctemplate、.zip、またはフォルダー",
  "unableToReadDroppedFiles": "ドロップされたファイルのパスを読み取れません。代わりにクリックして選択してください。",
  "profileCreated": "プロファイル「{{name}}」を作成しました",
  "profileSaved": "プロファイル「{{name}}」を保存しました",
  "failedSaveProfile": "プロファイルを保存できませんでした: {{error}}",
  "duplicatedProfile": "「{{name}}」として複製しました",
  "failedDuplicateProfile": "プロファイルを複製できませんでした: {{error}}",
  "profileDeleted": "プロファイル「{{name}}」を削除しました",
  "failedDeleteProfile": "プロファイルを削除できませんでした: {{error}}",
  "failedApplyProfile": "プロファイルを適用できませんでした: {{error}}",
  "failedRefreshProfiles": "プロファイルを再読み込みできませんでした: {{error}}",
  "backupNoItemsChosen": "バックアップするアイテムを少なくとも 1 つ選んでください。",
  "backupScopeMinRequired": "少なくとも 1 つのバックアップ種類を選択したままにしてください",
  "byosBackupDone": "バックアップが完了しました。",
  "byosBackupNotRun": "バックアップは実行されませんでした: {{message}}",
  "byosBackupPartial": "バックアップは終わりましたが、一部のファイルをアップロードできませんでした。次回もう一度試します。",
  "byosBackupUpToDate": "新しくバックアップするものはありません。バックアップは最新です。",
  "byosSwitchBlockedWhileRunning": "バックアップまたは復元が進行中です。終わるまで待ってからプロバイダーを切り替えてください。",
  "failedDisconnectProvider": "プロバイダーの接続を解除できませんでした: {{error}}",
  "failedFetchBackupStatus": "バックアップの状態を取得できませんでした: {{error}}",
  "errorWithText": "エラー: {{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "アップデートが完了しました！",
  "checking": "アップデートを確認中…",
  "available": "アップデートがあります (v{{version}})",
  "downloading": "ダウンロード中 {{percent}}%",
  "readyToInstall": "v{{version}} をインストールできます",
  "failed": "アップデートに失敗しました",
  "upToDate": "最新の状態です",
  "viewChangelog": "変更履歴を見る",
  "restartToInstall": "再起動してインストール",
  "downloadUpdate": "アップデートをダウンロード",
  "downloadAgain": "もう一度ダウンロード",
  "checkForUpdates": "アップデートを確認",
  "failedBanner": "アップデートの確認またはインストールができませんでした。新しいバージョンが公開されている場合は、ウェブサイトからインストールしてください。",
  "openWebsite": "ウェブサイトを開く",
  "dismiss": "閉じる"
} satisfies TranslationTree;

export const greeting = {
  "morning": "おはようございます",
  "afternoon": "こんにちは",
  "evening": "こんばんは"
} satisfies TranslationTree;

export const time = {
  "justNow": "たった今",
  "minutesAgo": "{{count}}分前",
  "hoursAgo": "{{count}}時間前",
  "daysAgo": "{{count}}日前"
} satisfies TranslationTree;

export const days = {
  "sunday": "日曜日",
  "monday": "月曜日",
  "tuesday": "火曜日",
  "wednesday": "水曜日",
  "thursday": "木曜日",
  "friday": "金曜日",
  "saturday": "土曜日"
} satisfies TranslationTree;

export const type = {
  "resource": "リソース",
  "behavior": "ビヘイビアー",
  "skin": "スキン",
  "world": "ワールド",
  "resourcePack": "リソースパック",
  "behaviorPack": "ビヘイビアーパック"
} satisfies TranslationTree;

export const stat = {
  "addons": "アドオン",
  "resourcePacks": "リソースパック",
  "behaviorPacks": "ビヘイビアーパック",
  "worlds": "ワールド",
  "totalSize": "合計サイズ",
  "days": "{{count}} 日目",
  "inGameDay": "ゲーム内の日数",
  "lastPlayedAgo": "最終プレイ: {{when}}"
} satisfies TranslationTree;

export const quickActions = {
  "installAddon": "アドオンをインストール",
  "importMcaddon": ".mcaddon ファイルを読み込む",
  "settings": "設定",
  "configurePaths": "パスとテーマの設定"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "最近変更した項目",
  "viewAll": "すべて表示",
  "quickActions": "クイックアクション",
  "storage": "ストレージ",
  "itemSummary": "{{count}} 個の項目、合計 {{size}}",
  "byosAttention": "この問題が解決するまで、コンテンツがバックアップされない可能性があります。"
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "まだ項目がありません",
  "noItemsYetDesc": "アドオンをインストールするかワールドを作成すると、ここに表示されます。",
  "addonScanFailed": "アドオンを読み込めませんでした",
  "addonScanFailedDesc": "スキャン中に問題が発生しました。設定で Minecraft のパスを確認してから、もう一度お試しください。",
  "noMatchingAddons": "一致するアドオンはありません",
  "tryDifferentSearch": "別のキーワードで検索してください。",
  "noAddonsFound": "アドオンが見つかりません",
  "noAddonsFoundDesc": "インストールページからアドオンを追加するか、設定で Minecraft のパスを確認してください。",
  "noWorldsFound": "ワールドが見つかりません",
  "noWorldsFoundDesc": "Minecraft でワールドを作成するか、設定で Minecraft のパスを確認してください。",
  "noMatchingWorlds": "一致するワールドはありません",
  "noPacksFound": "パックが見つかりません",
  "noPacksFoundDesc": "まずインストールページからパックをインストールしてください。",
  "noPacksMatch": "一致するパックはありません",
  "tryAdjustingFilters": "フィルターを調整してみてください。",
  "noProfilesYet": "プロファイルはまだありません",
  "clickNewProfile": "「新規」をクリックしてプロファイルを作成します。",
  "noProfilesMatch": "一致するプロファイルはありません",
  "noPacksAdded": "パックはまだ追加されていません。「パックを追加」をクリックして、リソースパックとビヘイビアーパックを加えます。",
  "noProfileSelected": "プロファイルが選択されていません",
  "noProfileSelectedDesc": "一覧からプロファイルを選ぶか、新しく作成してリソースパックとビヘイビアーパックをまとめます。",
  "createWorldFirst": "先にワールドを作成してください。"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "最小化",
  "maximize": "最大化",
  "close": "閉じる",
  "clickToViewDetails": "クリックして詳細を表示",
  "selectMultipleAddons": "複数のアドオンを選択",
  "exitSelectionMode": "選択モードを終了",
  "dismissFromCloud": "クラウドから非表示",
  "protectedInBackup": "バックアップで保護済み",
  "exportSelected": "選択項目をエクスポート",
  "deleteSelected": "選択項目を削除",
  "memoryTier": "メモリ階層",
  "clickToCopy": "クリックしてコピー",
  "selectMultipleWorlds": "複数のワールドを選択",
  "exitSelectionModeWorlds": "選択モードを終了",
  "editUsername": "ユーザー名を編集",
  "saveUsername": "ユーザー名を保存"
} satisfies TranslationTree;

export const tabs = {
  "all": "すべて",
  "addons": "アドオン",
  "resourcePacks": "リソースパック",
  "behaviorPacks": "ビヘイビアーパック"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "「{{page}}」ページはまだ準備中です",
  "notBuiltDesc": "Tessaline のこの部分はまだ作成中です。今後のバージョンでここに表示されます。",
  "account": "アカウント",
  "loadFailed": "このページを読み込めませんでした",
  "addonsTitle": "アドオン",
  "addonsSubtitle": "インストール済みのアドオンを閲覧・管理します",
  "worldsTitle": "ワールド",
  "worldsSubtitle": "Minecraft Bedrock のワールドを閲覧・管理します",
  "profilesTitle": "プロファイル"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "検索",
  "addonsTab": "アドオンを検索",
  "resourcePacks": "リソースパックを検索",
  "behaviorPacks": "ビヘイビアーパックを検索",
  "worlds": "ワールドを検索...",
  "packs": "パックを検索...",
  "filterFiles": "ファイルを絞り込む...",
  "profiles": "プロファイルを検索..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "中身を見る",
  "fileCount_other": "{{count}} 個のファイル",
  "truncated": "· 最初の 10,000 件を表示中",
  "loading": "内容を読み込み中…",
  "openFolder": "フォルダーを開く",
  "openFile": "開く",
  "closePreview": "プレビューを閉じる",
  "expandAll": "すべて展開",
  "collapseAll": "すべて折りたたむ",
  "emptyFolder": "このアドオンのフォルダーは空です。",
  "couldNotRead": "アドオンの内容を読み込めませんでした。",
  "noFilesMatch": "「{{search}}」に一致するファイルはありません",
  "noPreview": "このファイルはプレビューできません。",
  "linesCount_other": "{{count}} 行",
  "previewTruncated": "プレビューは一部のみです: ファイルが 512 KB を超えています。",
  "formatCode": "コードを整形",
  "showRaw": "元のソースを表示",
  "findInCode": "コード内を検索 (Ctrl+F)",
  "findPlaceholder": "ファイル内を検索…",
  "noMatches": "一致なし",
  "previousMatch": "前の一致 (Shift+Enter)",
  "nextMatch": "次の一致 (Enter)",
  "wrap": "折り返しを有効にする",
  "unwrap": "折り返しを無効にする",
  "copyCode": "コードをコピー",
  "copied": "コピーしました！"
} satisfies TranslationTree;

export const badge = {
  "dev": "開発",
  "addon": "アドオン",
  "rpBp": "RP + BP",
  "rpAndBp": "リソースパック + ビヘイビアーパック",
  "typePack": "{{type}}パック",
  "cloudOnly": "クラウドのみ",
  "notInstalled": "この PC には未インストール",
  "partiallyInstalled": "一部インストール済み",
  "partOfAddon": "アドオンの一部",
  "resourcePackShort": "RP",
  "behaviorPackShort": "BP",
  "verified": "確認済み",
  "unverified": "未確認"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "説明なし",
  "noDescriptionAvailable": "説明はありません。",
  "profileName": "例: サバイバル強化、PvP 用設定...",
  "profileDescription": "このプロファイルの用途を書いてください...",
  "yourName": "あなたの名前",
  "username": "ユーザー名",
  "email": "you@example.com",
  "password": "8文字以上",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} またはユーザー名",
  "yourPassword": "パスワード",
  "digitCode": "6桁のコード",
  "newPassword": "8文字以上",
  "currentPassword": "現在のパスワード",
  "enterCode": "コードを入力"
} satisfies TranslationTree;

export const metadata = {
  "created": "作成: {{date}}",
  "updated": "更新: {{date}}"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v",
  "size": "サイズ",
  "version": "バージョン",
  "type": "種類",
  "modified": "更新日時",
  "pack": "パック",
  "uuid": "UUID",
  "manifestFormat": "マニフェスト形式",
  "modules": "モジュール",
  "authors": "作者",
  "license": "ライセンス",
  "homepage": "ホームページ",
  "generatedWith": "作成ツール",
  "packScope": "パックの範囲",
  "seed": "シード値",
  "worldType": "ワールドの種類",
  "folderName": "フォルダー名",
  "gameVersion": "ゲームバージョン",
  "baseGameVersion": "ベースゲームバージョン",
  "experiments": "実験的機能",
  "loadedInCreative": "クリエイティブで開いた",
  "inGameTime": "ゲーム内時間",
  "lastPlayed": "最終プレイ"
} satisfies TranslationTree;

export const detail = {
  "linkedWith": "{{name}}（{{type}}）とリンク",
  "cloudOnlyInfo": "このパックはクラウドのメタデータにありますが、このコンピューターにはインストールされていません。",
  "minecraftVersion": "Minecraft",
  "minecraftVersionValue": "{{version}} 以降",
  "modifiedAgo": "{{time}}に更新",
  "subpacks": "サブパック（{{count}}）",
  "usedInWorlds": "{{count}} 個のワールドで使用中",
  "usedInWorlds_one": "{{count}} 個のワールドで使用中",
  "usedInWorlds_other": "{{count}} 個のワールドで使用中",
  "notActiveInWorlds": "現在どのワールドでも有効になっていません。",
  "activeInGlobalResources": "このパックはグローバルリソースで有効です"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "技術情報",
  "gameMode": "ゲームモード",
  "difficulty": "難易度",
  "requireResourcePacks": "リソースパックを必須にする",
  "spawnX": "スポーン X",
  "spawnY": "スポーン Y",
  "spawnZ": "スポーン Z",
  "cheatsEnabled": "チート有効",
  "worldSettings": "ワールド設定",
  "gameRules": "ゲームルール",
  "cheats": "チート",
  "achievements": "実績",
  "generatorOld": "旧型",
  "generatorInfinite": "無限",
  "generatorFlat": "フラット",
  "generatorUnknown": "不明",
  "experimentsCount": "{{count}} 個が有効",
  "experimentsNone": "なし",
  "activePacks": "有効なパック ({{count}})",
  "managePacks": "このワールドのパックを追加・削除",
  "noActivePacks": "有効なパックはありません",
  "rpCount_other": "🎨 リソース {{count}}",
  "bpCount_other": "⚙️ ビヘイビアー {{count}}",
  "achievementsDisabled": "実績は無効",
  "achievementsEnabled": "実績は有効",
  "basic": "基本",
  "worldName": "ワールド名",
  "myWorldOptional": "マイワールド (任意)",
  "myWorldDefault": "マイワールド",
  "seed": "シード値",
  "random": "ランダム",
  "worldType": "ワールドの種類",
  "gameplay": "ゲームプレイ",
  "options": "オプション",
  "enableCheats": "チートを有効にする",
  "showCoordinates": "座標を表示",
  "startWithMap": "地図を持って開始",
  "bonusChest": "ボーナスチェスト"
} satisfies TranslationTree;

export const modal = {
  "leaveUnsavedBody": "プロフィールの変更はまだ保存されていません。このページを離れて変更を破棄しますか？",
  "leaveWithoutSaving": "保存せずに移動",
  "stayOnPage": "このページにとどまる",
  "exitConfirmTitle": "バックアップまたは復元を実行中",
  "exitConfirmBody": "クラウドのバックアップまたは復元を実行中です。今終了するとファイル操作が中断され、データが不完全になったり破損したりするおそれがあります。本当に終了しますか？",
  "exitCancel": "実行を続ける",
  "exitForce": "終了する",
  "restoreCloudBackupsTitle": "このデバイスでクラウドバックアップを復元",
  "restoreCloudBackupsBody1": "<strong>{{provider}}</strong> の既存のバックアップ設定が見つかりました。",
  "restoreCloudBackupsBody2": "続けるには {{provider}} を接続してください。その後、リカバリーセンターを開きます...",
  "remindMeLater": "あとで通知",
  "noNever": "いいえ、今後表示しない",
  "openingSignIn": "{{provider}} のサインインを開いています...",
  "restoreFrom": "{{provider}} から復元",
  "areYouSure": "よろしいですか?",
  "changeDirectoryWarning": "ゲームフォルダーを変更すると、Tessaline が表示・管理するパックとワールドが変わります。続けますか?",
  "removeDirectoryWarning": "{{path}} のスキャンをやめますか?フォルダー内のものは削除されません。",
  "removeAddonTitle": "アドオンを削除",
  "dismissCloudAddonTitle": "クラウドのアドオンを非表示",
  "removeAddonBody": "「{{name}}」を削除しますか？パックのファイルはごみ箱に移動されます。",
  "dismissCloudAddonBody": "「{{name}}」を非表示にしますか？クラウドからメタデータカードが削除されますが、ローカルのファイルには影響しません。",
  "dismissBothCloudBody": "「{{name}}」をクラウドから非表示にし、ローカルパックを削除しますか？クラウドからメタデータカードが削除され、パックのファイルはごみ箱に移動されます。",
  "removeDismissMixedBody": "選択した項目を削除・非表示にしますか？ローカルのファイルはごみ箱に移動され、クラウドのメタデータは削除されます。",
  "removeBothLocalBody": "「{{name}}」のローカルパックを両方とも削除しますか？パックのファイルはごみ箱に移動されます。",
  "removeAddonsTitle_one": "{{count}} 件のアドオンを削除",
  "removeAddonsTitle_other": "{{count}} 件のアドオンを削除",
  "bulkRemoveBody_one": "{{count}} 件のアドオンを削除しますか？選択したアドオンのファイルはすべてごみ箱に移動されます。",
  "bulkRemoveBody_other": "{{count}} 件のアドオンを削除しますか？選択したアドオンのファイルはすべてごみ箱に移動されます。",
  "createNewWorld": "新しいワールドを作成",
  "manageWorldPacksTitle": "ワールドのパックを管理",
  "removeWorld": "ワールドを削除",
  "removeWorldBody": "<strong>{{name}}</strong> を削除してもよろしいですか？ワールドのファイルはごみ箱に移動されます。",
  "removeWorlds_other": "{{count}} 個のワールドを削除",
  "removeWorldsBody_other": "<strong>{{count}} 個のワールド</strong>を削除してもよろしいですか？選択したワールドのファイルはすべてごみ箱に移動されます。",
  "deleteProfileTitle": "プロファイルを削除",
  "deleteProfileBody": "{{name}} を削除しますか？この操作は元に戻せません。",
  "applyProfileTitle": "プロファイルをワールドに適用",
  "applyProfileBody": "{{name}} をワールドに適用します。ワールドの現在のリソースパックとビヘイビアーパックは置き換えられます。",
  "applyProfileSummary": "リソースパック {{rpCount}} 個とビヘイビアーパック {{bpCount}} 個が適用されます。",
  "missingPacksTitle": "一部のパックがインストールされていません",
  "missingPacksBody": "{{name}} には、この PC にインストールされていないパックが含まれています。続行すると、インストール済みのパックだけがワールドに適用されます。",
  "addPacksTitle": "プロファイルにパックを追加",
  "disconnectProvider": "{{provider}} の接続を解除",
  "disconnectProviderDesc": "サインイン中のすべてのデバイスで {{provider}} の接続を解除しますか？下で削除を選ばない限り、クラウドのバックアップは残ります。",
  "switchProvider": "{{provider}} に切り替え",
  "switchProviderConfirm": "プロバイダーを切り替える",
  "switchProviderDesc": "{{oldProvider}} から {{newProvider}} に切り替えると、{{oldProvider}} の接続が解除され、バックアップは {{newProvider}} で最初からやり直しになります。下で削除しない限り、既存の {{oldProvider}} のバックアップはそのまま残ります。この変更はサインイン中のすべてのデバイスに適用されます。",
  "switchProviderDeleteRemote": "{{provider}} 上の Tessaline のバックアップも削除する"
} satisfies TranslationTree;

export const bulk = {
  "selected": "{{count}} 件選択中",
  "noneSelected": "選択なし",
  "exportSelected": "選択したワールドをフォルダーにエクスポート",
  "deleteSelected": "選択したワールドを削除"
} satisfies TranslationTree;

export const sort = {
  "date": "日付",
  "size": "サイズ",
  "name": "名前",
  "newestFirst": "新しい順",
  "oldestFirst": "古い順",
  "largestFirst": "大きい順",
  "smallestFirst": "小さい順",
  "aToZ": "A → Z",
  "zToA": "Z → A",
  "prefix": "並び順: ",
  "newest": "新しい順",
  "oldest": "古い順",
  "largest": "大きい順",
  "smallest": "小さい順"
} satisfies TranslationTree;

export const gameMode = {
  "survival": "サバイバル",
  "creative": "クリエイティブ",
  "adventure": "アドベンチャー",
  "spectator": "スペクテイター",
  "hardcore": "ハードコア"
} satisfies TranslationTree;

export const difficulty = {
  "peaceful": "ピースフル",
  "easy": "イージー",
  "normal": "ノーマル",
  "hard": "ハード"
} satisfies TranslationTree;

export const gameRules = {
  "groupGeneral": "ワールドの基本設定",
  "groupSpawn": "ワールドのスポーン地点",
  "groupPlayer": "プレイヤーとゲームプレイ",
  "groupCombat": "戦闘とダメージ",
  "groupEnvironment": "ワールドと環境の仕組み",
  "groupCheatsMaster": "マスター設定",
  "groupCycles": "環境とサイクル",
  "groupCommands": "ゲームプレイとコマンド",
  "groupAdvanced": "詳細パラメーター",
  "showCoordinates": "座標を表示",
  "immediateRespawn": "即時リスポーン",
  "pvp": "同士討ち",
  "fallDamage": "落下ダメージ",
  "fireDamage": "炎ダメージ",
  "drowningDamage": "溺水ダメージ",
  "fireSpreads": "延焼",
  "tntExplodes": "TNT の爆発",
  "mobLoot": "Mob のドロップ",
  "naturalRegeneration": "自然再生",
  "tileDrops": "ブロックのドロップ",
  "respawnBlocksExplode": "リスポーンブロックの爆発",
  "daylightCycle": "昼夜サイクル",
  "weatherCycle": "天候サイクル",
  "mobSpawning": "Mob のスポーン",
  "mobGriefing": "Mob による破壊",
  "entityDrops": "エンティティのドロップ",
  "keepInventory": "インベントリを保持",
  "commandBlocks": "コマンドブロック",
  "educationFeatures": "Minecraft Education の機能",
  "randomTickSpeed": "ランダムティック速度",
  "max4096": "最大 4096"
} satisfies TranslationTree;

export const warning = {
  "achievementsDisabled": "実績が無効になります",
  "achievementsDisabledCreative": "クリエイティブモードに切り替えると、このワールドの実績は永久に無効になります。",
  "achievementsDisabledCheats": "チートを有効にすると、このワールドの実績は永久に無効になります。"
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "ワールド名は 50 文字以内にしてください。",
  "worldNameChars": "ワールド名に使用できない文字が含まれています。",
  "profileNameRequired": "プロファイル名を入力してください"
} satisfies TranslationTree;

export const status = {
  "unsaved": "未保存",
  "unsavedParen": "（未保存）",
  "installed": "インストール済み",
  "missing": "見つかりません",
  "verified": "確認済み",
  "notVerified": "未確認：受信トレイの確認メールをご確認ください。",
  "unsavedChanges": "保存されていない変更があります"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "プロファイルのアイコン",
  "profileName": "プロファイル名",
  "description": "説明",
  "optional": "（任意）",
  "packs": "パック",
  "displayName": "表示名",
  "username": "ユーザー名",
  "email": "メールアドレス",
  "password": "パスワード",
  "emailOrUsername": "メールアドレスまたはユーザー名",
  "emailAddress": "メールアドレス",
  "verificationCode": "確認コード",
  "newPassword": "新しいパスワード",
  "currentPassword": "現在のパスワード",
  "emailVerificationCode": "メールの確認コード",
  "privateProfile": "非公開プロフィール",
  "privateProfileDesc": "プロフィールのデータはあなただけが見られます"
} satisfies TranslationTree;

export const packType = {
  "resource": "リソース",
  "behavior": "ビヘイビアー",
  "other": "その他",
  "dev": "開発",
  "addonRpBp": "アドオン · RP + BP",
  "addonDev": "アドオン · RP + BP · 開発"
} satisfies TranslationTree;

export const pack = {
  "resourcePackVersion": "リソースパック · v{{version}}",
  "behaviorPackVersion": "ビヘイビアーパック · v{{version}}"
} satisfies TranslationTree;

export const profile = {
  "packCount_other": "{{count}} 個のパック",
  "packCounts": "リソース {{resource}} · ビヘイビアー {{behavior}}"
} satisfies TranslationTree;

export const dangerZone = {
  "deleteProfileDesc": "このプロファイルを完全に削除します。インストール済みのパックとワールドには影響しません。"
} satisfies TranslationTree;

export const packPicker = {
  "selectionCount": "{{checked}} 件選択 · {{shown}} 件表示"
} satisfies TranslationTree;

export const units = {
  "bytes": " B",
  "kilobytes": " KB",
  "megabytes": " MB",
  "gigabytes": " GB"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "非表示にできるのはリソースまたはビヘイビアーのクラウドメタデータだけです。",
  "authNotConfigured": "サインインが設定されていません",
  "authConfigDesc": ".env ファイルに MAIN_VITE_SUPABASE_URL と MAIN_VITE_SUPABASE_PUBLISHABLE_KEY を設定してください。",
  "allFieldsRequired": "すべての項目を入力してください。",
  "emailPasswordRequired": "メールアドレスとパスワードが必要です。",
  "enterEmailAddress": "メールアドレスを入力してください",
  "fillRequiredFields": "必須項目をすべて入力してください。",
  "noAccountEmail": "このアカウントにはメールアドレスが紐付いていません。",
  "verificationCodeRequired": "確認コードが必要です。",
  "currentPasswordRequired": "現在のパスワードが必要です。",
  "newPasswordRequired": "新しいパスワードが必要です。",
  "usernameRequired": "ユーザー名が必要です。",
  "usernameSpaces": "ユーザー名に空白は使えません。",
  "usernameLength": "ユーザー名は{{min}}〜{{max}}文字にしてください。",
  "usernameChars": "ユーザー名には英字、数字、アンダースコア、ハイフンのみ使えます。",
  "displayNameRequired": "表示名が必要です。",
  "displayNameLength": "表示名は{{min}}〜{{max}}文字にしてください。",
  "emailRequired": "メールアドレスが必要です。",
  "invalidEmail": "有効なメールアドレスを入力してください。",
  "passwordLength": "パスワードは{{min}}文字以上にしてください。",
  "passwordLetter": "パスワードには英字を1文字以上含めてください。",
  "passwordNumber": "パスワードには数字を1文字以上含めてください。",
  "identifierRequired": "メールアドレスまたはユーザー名が必要です。",
  "signInForBackupProvider": "バックアッププロバイダーを接続する前に、クラウドアカウントにサインインしてください。",
  "service": {
    "noAnswerInTime": "サービスから時間内に応答がありませんでした。",
    "accountUnreachable": "Tessaline はアカウントサービスに接続できませんでした。接続を確認して、もう一度お試しください。",
    "cloudUnreachable": "Tessaline はクラウドサービスに接続できませんでした。接続を確認して、もう一度お試しください。",
    "updateUnreachable": "Tessaline は更新サービスに接続できませんでした。接続を確認して、もう一度お試しください。",
    "accountHttpError": "アカウントサービスがエラーを返しました (HTTP {{status}})。しばらくしてからもう一度お試しください。",
    "cloudHttpError": "クラウドサービスがエラーを返しました (HTTP {{status}})。しばらくしてからもう一度お試しください。",
    "accountUnreadable": "アカウントサービスから Tessaline が読み取れない応答が届きました。しばらくしてからもう一度お試しください。",
    "cloudUnreadable": "クラウドサービスから Tessaline が読み取れない応答が届きました。しばらくしてからもう一度お試しください。",
    "providerUnreadable": "{{provider}} から Tessaline が読み取れない応答が届きました。しばらくしてからもう一度お試しください。",
    "providerUnreachable": "Tessaline は {{provider}} に接続できませんでした。接続を確認してください。",
    "providerTimeout": "{{provider}} から時間内に応答がありませんでした。接続を確認して、もう一度お試しください。",
    "storageUnreachable": "Tessaline はクラウドストレージに接続できませんでした。接続を確認してください。",
    "storageTimeout": "クラウドストレージから時間内に応答がありませんでした。接続を確認して、もう一度お試しください。",
    "cloudServiceUnreachable": "Tessaline はクラウドサービスに接続できませんでした。接続を確認してください。",
    "cloudServiceTimeout": "クラウドサービスから時間内に応答がありませんでした。接続を確認して、もう一度お試しください。"
  }
} satisfies TranslationTree;

export const toggle = {
  "devPacks": "開発パック"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const profileIcon = {
  "description": "このプロファイル専用のアイコンが生成されます。",
  "regenerate": "作り直す"
} satisfies TranslationTree;

export const skins = {
  "title": "スキン",
  "tabs": {
    "viewer": "ビューアー",
    "editor": "エディター"
  },
  "toast": {
    "failedLoad": "スキンライブラリを読み込めませんでした: {{error}}"
  },
  "viewer": {
    "library": "スキンライブラリ",
    "refresh": "ライブラリを更新",
    "searchPlaceholder": "スキンを検索...",
    "clearSearch": "検索をクリア",
    "skinCount_one": "{{count}} 個のスキン",
    "skinCount_other": "{{count}} 個のスキン",
    "devBadge": "開発",
    "noSkins": "スキンが見つかりません",
    "noSkinsDesc": "スキンパックをインストールして始めましょう",
    "noActiveSkin": "スキンが選択されていません",
    "customSkins": "カスタムスキン",
    "edit": "スキンを編集",
    "animations": "アニメーション",
    "animationIdle": "待機",
    "animationWalk": "歩く",
    "animationRun": "走る",
    "animationWave": "手を振る",
    "modelSteve": "スティーブ",
    "modelAlex": "アレックス",
    "modelClassicShort": "クラシック",
    "modelSlimShort": "スリム",
    "resetZoom": "ズームをリセット",
    "bgDark": "ダーク",
    "bgLight": "ライト",
    "bgTransparent": "透明",
    "previewUnavailable": "3D プレビューを利用できません",
    "webglNotSupported": "このブラウザーは WebGL に対応していません",
    "failedLoad": "スキンを読み込めませんでした"
  },
  "editor": {
    "autosaveRecovered": "未保存のスキン編集を復元しました",
    "save": "保存",
    "saveShortcut": "Ctrl+S",
    "saved": "スキンを保存しました",
    "saveError": "スキンを保存できませんでした",
    "skinCreated": "新しいスキンを作成しました",
    "importError": "スキンをインポートできませんでした",
    "invalidFormat": "スキンの形式が無効です。64x64 または 64x32 の PNG が必要です。",
    "copySuffix": "コピー",
    "undo": "元に戻す",
    "redo": "やり直す",
    "grid": "グリッドを表示",
    "brushSizeValue": "ブラシ: {{size}}px",
    "checkerboardTheme": "チェッカーボードのテーマ",
    "checkerboardLight": "ライト",
    "checkerboardDark": "ダーク",
    "unsavedChanges": "保存されていない変更があります",
    "unsavedChangesDesc": "移動する前に変更を保存しますか?",
    "saveChanges": "変更を保存",
    "discardChanges": "変更を破棄",
    "tools": {
      "pencil": "鉛筆",
      "eraser": "消しゴム",
      "fill": "塗りつぶし",
      "picker": "スポイト",
      "pencilShortcut": "P",
      "eraserShortcut": "E",
      "fillShortcut": "G",
      "pickerShortcut": "I"
    },
    "colors": {
      "recent": "最近使った色"
    },
    "bodyParts": {
      "previewTitle": "3D パーツ",
      "showAll": "すべて表示",
      "hidePart": "{{part}}を非表示",
      "showPart": "{{part}}を表示",
      "head": "頭",
      "body": "胴体",
      "rightArm": "右腕",
      "leftArm": "左腕",
      "rightLeg": "右脚",
      "leftLeg": "左脚"
    },
    "region": {
      "face": {
        "top": "上面",
        "bottom": "底面",
        "right": "右側面",
        "left": "左側面",
        "front": "正面",
        "back": "背面"
      },
      "layer": {
        "base": "ベースレイヤー",
        "outer": "外側レイヤー"
      },
      "unused": "未使用の領域 (ゲームでは表示されません)"
    },
    "paintLayer": {
      "label": "ペイントレイヤー",
      "auto": "自動",
      "base": "ベース",
      "outer": "外側",
      "autoHint": "カーソルの下のレイヤーに描き、ストロークの間はそのレイヤーにとどまります",
      "baseHint": "ベースレイヤーだけに描きます。下が見えるよう外側レイヤーは薄く表示されます",
      "outerHint": "外側レイヤーだけに、空いている部分も含めて描きます"
    },
    "view": {
      "view2d": "2D レイアウト",
      "view3d": "3D レイアウト",
      "zoomIn": "拡大",
      "zoomOut": "縮小",
      "resetView": "表示をリセット"
    },
    "templates": {
      "title": "テンプレート",
      "blank": "空白",
      "steve": "スティーブ",
      "alex": "アレックス"
    },
    "landing": {
      "title": "スキンエディター",
      "subtitle": "Minecraft のスキンを作成、インポート、編集",
      "newSkin": "新しいスキン",
      "newSkinDesc": "空白のキャンバスかテンプレートから始めます",
      "openLibrary": "ライブラリから開く",
      "openLibraryDesc": "ライブラリにあるスキンを編集します",
      "importFile": "ファイルからインポート",
      "importFileDesc": "PNG ファイルを新しいスキンとしてインポートします",
      "recent": "最近使ったスキン",
      "noRecent": "最近使ったスキンはありません。作成またはインポートして始めましょう。",
      "justNow": "たった今",
      "minutesAgo_one": "{{count}} 分前",
      "minutesAgo_other": "{{count}} 分前",
      "hoursAgo_one": "{{count}} 時間前",
      "hoursAgo_other": "{{count}} 時間前",
      "daysAgo_one": "{{count}} 日前",
      "daysAgo_other": "{{count}} 日前",
      "searchPlaceholder": "スキンを検索...",
      "noSkinsInLibrary": "スキンが見つかりません"
    },
    "newDialog": {
      "title": "新しいスキン",
      "nameLabel": "スキン名",
      "namePlaceholder": "新しいスキン",
      "create": "作成",
      "blankDesc": "透明なキャンバスから始めます",
      "steveDesc": "オリジナルのスティーブのテンプレートを使います",
      "alexDesc": "オリジナルのアレックスのテンプレートを使います"
    },
    "saveAsDialog": {
      "title": "名前を付けて保存",
      "nameLabel": "新しいスキン名",
      "namePlaceholder": "スキンのコピー",
      "save": "保存"
    },
    "fileMenu": {
      "label": "ファイル",
      "newSkin": "新しいスキン",
      "openLibrary": "ライブラリから開く",
      "importFile": "ファイルからインポート",
      "openRecent": "最近使ったスキン",
      "save": "保存",
      "saveAs": "名前を付けて保存",
      "saveAsPng": "PNG として保存",
      "close": "閉じる"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "バックアップ中 {{percent}}%",
  "byosRestoring": "復元中 {{percent}}%",
  "byosWorking": "バックアップ中…"
} satisfies TranslationTree;

export const install = {
  "title": "インストール",
  "subtitle": "アドオンパック、ワールド、スキンをインストール",
  "installing": "インストール中...",
  "installingDesc": "各ソースを確認し、有効なコンテンツだけをインストールしています",
  "browseFiles": "ファイルを選択",
  "browseFolders": "フォルダーを選択",
  "dragDropTitle": "アドオンのファイルやフォルダーをドラッグ＆ドロップ",
  "dropFilesHere": "ここにファイルやフォルダーをドロップ！",
  "clickToBrowse": "または下からファイルやフォルダーを選択",
  "folderFormat": "フォルダー",
  "installedCount_other": "{{count}} 件をインストールしました",
  "filesNeedingAttention_other": "（要確認のファイル {{count}} 件）",
  "installationFailed": "インストールに失敗しました。",
  "processLog": "処理ログ",
  "detailsShow": "詳細",
  "detailsHide": "詳細を隠す",
  "kind": {
    "pack": "パック",
    "bundle": "バンドル",
    "world": "ワールド",
    "java_shader": "Java Edition のシェーダーパック",
    "java_resource_pack": "Java Edition のリソースパック",
    "unknown": "不明"
  },
  "action": {
    "installed": "インストール済み",
    "updated": "更新済み",
    "downgraded": "ダウングレード済み",
    "reinstalled": "再インストール済み"
  },
  "status": {
    "skipped": "スキップ",
    "installed": "インストール済み",
    "partial": "一部のみ",
    "failed": "失敗"
  },
  "dependency": {
    "missingNamed": "{{pack}} には、インストールされていない関連パックが必要です（ID: {{uuid}}）。同じダウンロードページから入手してインストールしてください。",
    "missing": "パックはインストールされましたが、必要な関連パックが見つかりません。ダウンロードページを確認し、必要な関連パックをすべてインストールしてください。",
    "missingBundle": "利用可能なパックをインストールしました。このバンドルは含まれていない追加の関連パックを参照していますが、アドオンは通常どおり動作する可能性があります。問題がある場合は、元のダウンロードページを確認するか作者に連絡してください。"
  },
  "issue": {
    "noContent": "Minecraft: Bedrock Edition のパックやワールドが見つかりません。Bedrock Edition 版をダウンロードしたか確認してください。",
    "copyFailed": "ファイルをゲームフォルダーにコピーできませんでした。ディスクの空き容量を確認して、もう一度インストールしてください。",
    "trashFailed": "インストールしましたが、ダウンロードしたファイルをごみ箱に移動できませんでした。不要であればご自身で削除してください。",
    "damaged": "ファイルが壊れているか不完全です。もう一度ダウンロードしてください。",
    "fileNotFound": "ファイルが見つかりません。移動または削除されました。現在の場所からもう一度選んでください。",
    "unsupportedType": "この種類のファイルはインストールできません。.mcpack、.mcaddon、.mcworld、.mctemplate、.zip のファイルかフォルダーを選んでください。",
    "unsafePaths": "このファイルは自身のフォルダーの外に書き込もうとするため、インストールしませんでした。信頼できる入手先から取得してください。",
    "unsafeSourceFolder": "このフォルダーはゲームのデータフォルダーの中にあります。代わりにダウンロードしたファイルかフォルダーを選んでください。",
    "tooLarge": "ファイルが大きすぎるか、含まれるファイルが多すぎるため、安全にインストールできません。",
    "duplicate": "同じパックがこのインストールに 2 回含まれています。1 つだけインストールしました。",
    "javaShader": "これは Minecraft Java Edition 用のシェーダーパックです。Bedrock Edition では使えません。"
  },
  "javaResourcePack": "これは Minecraft Java Edition のリソースパックのようです。Bedrock Edition では Java のリソースパックをインストールできません。",
  "report": {
    "button": "問題を報告",
    "tooltip": "修正できるよう、このアドオンのマニフェストとエラーを開発者に送信します。ファイルパスや個人データは含まれません。",
    "sending": "送信中…",
    "sentShort": "報告済み",
    "sent": "ありがとうございます！報告を送信しました。",
    "failed": "報告を送信できませんでした。"
  },
  "section": {
    "installedItems": "インストールした項目",
    "repairsApplied": "適用した修復",
    "needsAttention": "要確認"
  },
  "repairs": {
    "extractedPacks_other": "このファイルから {{count}} 個のパックを展開しました"
  },
  "icon": {
    "missing": "このパックにはアイコンがありません",
    "suggest": "アイコンを作成しました。追加すると Minecraft で使用できます。",
    "regenerate": "作り直す",
    "save": "アイコンを追加",
    "saving": "追加中...",
    "saved": "パックにアイコンを追加しました。",
    "saveFailed": "アイコンを追加できませんでした: {{error}}"
  },
  "downgrade": {
    "kept": "インストール済みの新しいバージョン {{installed}} をそのまま残しました。バージョン {{incoming}} はインストールされていません。",
    "keptUnknown": "インストール済みの新しいバージョンをそのまま残しました。古いバージョンはインストールされていません。",
    "title": "古いバージョンをインストールしますか？",
    "body": "選択したファイルの一部が、インストール済みのものより古いバージョンです。",
    "confirm": "それでも古いバージョンをインストールしますか？",
    "button": "古いバージョンをインストール",
    "cancelled": "古いバージョンのアドオンのインストールを取り消しました。"
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "コミュニティの作品を見つけてダウンロード",
  "searchPlaceholder": "プロジェクトを検索...",
  "sortLabel": "プロジェクトの並べ替え",
  "categoryLabel": "プロジェクトのカテゴリ",
  "sort": {
    "updated": "最近更新",
    "newest": "新着",
    "popular": "人気順",
    "random": "ランダム"
  },
  "filters": {
    "all": "すべてのプロジェクト",
    "addon": "アドオン",
    "texture": "テクスチャパック",
    "world": "ワールド / テンプレート",
    "script": "スクリプト / ユーティリティ",
    "skin": "スキンパック"
  },
  "category": {
    "addon": "アドオン",
    "texture": "テクスチャパック",
    "world": "ワールド/マップ",
    "script": "スクリプト",
    "skin": "スキン"
  },
  "by": "作者:",
  "connectionError": "オンラインマーケットプレイスに接続できませんでした。",
  "connectionErrorDesc": "マーケットプレイスのサービスに接続できません。ネットワーク接続を確認して、もう一度お試しください。",
  "noProjects": "プロジェクトが見つかりません",
  "noProjectsHint": "フィルターや検索語を変えてみてください。",
  "showingRange": "{{total}} 件中 {{first}}–{{last}} 件のプロジェクトを表示",
  "backToBrowse": "一覧に戻る",
  "getPack": "パックを入手",
  "tabs": {
    "description": "説明",
    "gallery": "ギャラリーとメディア"
  },
  "noScreenshots": "スクリーンショットはありません",
  "previousScreenshot": "前のスクリーンショット",
  "nextScreenshot": "次のスクリーンショット",
  "projectInfo": "プロジェクト情報",
  "version": "バージョン",
  "updated": "更新日",
  "installs": "インストール数",
  "status": "状態",
  "verified": "認証済み",
  "getContent": "コンテンツを入手",
  "downloadCurseforge": "CurseForge からダウンロード",
  "downloadMcpedl": "MCPEDL からダウンロード",
  "wiki": "Wiki / ドキュメント",
  "sourceCode": "ソースコード",
  "loading": "プロジェクトを読み込み中...",
  "loadingDetails": "プロジェクトの詳細を読み込み中...",
  "noDownloadLink": "このプロジェクトにはダウンロードできる CurseForge ページがありません。",
  "noProjectsYet": "マーケットプレイスにはまだ表示できるプロジェクトがありません。"
} satisfies TranslationTree;

export const auth = {
  "createAccount": "アカウントを作成",
  "welcomeBack": "おかえりなさい",
  "signupSubtitle": "Tessaline に参加して、プロフィールと設定を同期しましょう。",
  "signinSubtitle": "サインインして、プロフィールと保存した設定にアクセスします。",
  "createAccountTab": "アカウント作成",
  "signInTab": "サインイン",
  "signUpWithGoogle": "Google で登録",
  "signUpWithXbox": "Xbox で登録",
  "signInWithGoogle": "Google でサインイン",
  "signInWithXbox": "Xbox でサインイン",
  "googleSignInBrowserOpened": "Google サインイン用のブラウザーウィンドウを開きました。そこでサインインを完了してから、ここに戻ってください。",
  "googleSignInFailed": "Google サインインを開始できませんでした。",
  "xboxSignInBrowserOpened": "Xbox サインイン用のブラウザーウィンドウを開きました。そこでサインインを完了してから、ここに戻ってください。",
  "xboxSignInFailed": "Xbox サインインを開始できませんでした。",
  "or": "または",
  "passwordHint": "英字と数字を含む8文字以上にしてください。",
  "usernameHint": "3〜24文字：英字、数字、_、-",
  "checkingUsername": "ユーザー名が使えるか確認しています...",
  "checkingError": "ユーザー名を確認できませんでした。もう一度お試しください。",
  "usernameAvailable": "このユーザー名は使えます。",
  "usernameTaken": "このユーザー名はすでに使われています。",
  "accountCreated": "アカウントを作成しました",
  "verificationSent": "{{email}} に確認メールを送信しました。下に6桁のコードを入力するか、メールのリンクをクリックして確認できます。",
  "verificationOptions": "下のいずれかの方法でアカウントを確認してください。",
  "verificationCodeLabel": "6桁の確認コード",
  "verificationCodeHint": "確認メールに記載されたコードを入力してください。",
  "invalidVerificationCode": "確認コードはちょうど6桁の数字にしてください。",
  "noPendingVerification": "確認待ちのメールが見つかりません。もう一度アカウントを作成してください。",
  "enterVerificationCode": "メールに記載された6桁の確認コードを入力してください。",
  "preferEmailLink": "メールのリンクを使いますか？受信トレイでリンクをクリックしてから、ここで続けてください。",
  "checkEmailTitle": "メールを確認してください",
  "checkEmailLinkSent": "{{email}} に確認リンクを送信しました。リンクを開いてから、ここに戻ってサインインを完了してください。",
  "checkEmailLinkSentNoAddress": "あなたのメールアドレスに確認リンクを送信しました。リンクを開いてから、ここに戻ってサインインを完了してください。",
  "checkEmailAutoHint": "このウィンドウに戻ると Tessaline がもう一度確認します。メールが見つからない場合は迷惑メールフォルダーをご確認ください。",
  "forgotPassword": "パスワードをお忘れですか？",
  "forgotDesc": "メールアドレスを入力すると、パスワード再設定用のリンクをお送りします。",
  "resetLinkSent": "{{email}} を使うアカウントがあれば、新しいパスワードを設定するリンクを送信しました。リンクを開いて新しいパスワードを設定し、ここでサインインしてください。",
  "forgotCodeDesc": "確認コードをメールで送信しました。新しいパスワードと一緒に下に入力してください。",
  "usernameEditHint": "ユーザー名を変更するには編集をクリックしてください。",
  "usernameUnchanged": "ユーザー名は変更されていません。",
  "passwordMustBeDifferent": "新しいパスワードは現在のパスワードと別のものにしてください。",
  "checkInbox": "受信トレイで再認証コードをご確認ください。",
  "verifyEmailBanner": "すべての機能を使うには、メールアドレスを確認してください。",
  "googleConnectedAs": "{{email}} として接続済み",
  "googleConnected": "Google アカウント接続済み",
  "googleNotConnected": "未接続",
  "connectGoogle": "Google を接続",
  "googleConnectBrowserOpened": "Google を接続するためのブラウザーウィンドウを開きました。そこで手続きを完了してから、ここに戻ってください。",
  "googleConnectFailed": "Google アカウントの連携を開始できませんでした。",
  "xboxConnectedAs": "{{email}} として接続済み",
  "xboxConnected": "Xbox アカウント接続済み",
  "xboxNotConnected": "未接続",
  "connectXbox": "Xbox を接続",
  "xboxConnectBrowserOpened": "Xbox を接続するためのブラウザーウィンドウを開きました。そこで手続きを完了してから、ここに戻ってください。",
  "xboxConnectFailed": "Xbox アカウントの連携を開始できませんでした。"
} satisfies TranslationTree;

export const avatar = {
  "formatHint": "PNG、JPG、JPEG、WEBP · 最大 2 MB · 512×512 に切り抜き・縮小",
  "uploadCustom": "カスタムアバターをアップロード",
  "customAvatarAlt": "カスタムアバター",
  "custom": "カスタム",
  "avatarAlt": "アバター"
} satisfies TranslationTree;

export const section = {
  "profile": "プロフィール",
  "security": "セキュリティ",
  "avatar": "アバター",
  "avatarDesc": "内蔵のアバターを使うか、自分のプロフィール画像をアップロードします",
  "identity": "本人情報",
  "privacy": "プライバシー",
  "changePassword": "パスワードを変更",
  "changePasswordDesc": "現在のパスワードを入力して新しいパスワードを選び、メールのコードで確認します",
  "accountEmail": "アカウントのメール",
  "accountEmailDesc": "このアカウントに紐付いたメールアドレス",
  "googleAccount": "Google アカウント",
  "googleAccountDesc": "Google アカウントを連携してすばやくサインイン",
  "xboxAccount": "Xbox アカウント",
  "xboxAccountDesc": "Xbox アカウントを連携してすばやくサインイン"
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
