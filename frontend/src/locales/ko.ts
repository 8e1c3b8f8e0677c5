// ko texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "Minecraft: Bedrock Edition 팩, 월드, 스킨 관리"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "대시보드",
  "addons": "애드온",
  "worlds": "월드",
  "profiles": "프로필",
  "install": "설치",
  "settings": "설정",
  "skins": "스킨",
  "marketplace": "마켓플레이스"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "실행",
  "launching": "실행 중...",
  "running": "실행됨",
  "notInstalled": "설치되지 않음",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "라이브러리",
  "signIn": "로그인",
  "signInSubtitle": "계정에 로그인하세요",
  "marketplaceSubtitle": "커뮤니티 애드온 둘러보기",
  "backupNeedsAttention": "클라우드 백업을 확인해야 합니다"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google 드라이브",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "잠시 앱을 열어 두세요.",
        "checkingBackup": "복원하기 전에 선택한 백업을 확인하고 있습니다.",
        "cleaningUpRestore": "정리하고 복원을 마무리하고 있습니다.",
        "countOf": "{{total}}개 중 {{completed}}개",
        "lookingForChanges": "동기화할 변경 사항을 찾고 있습니다.",
        "puttingFilesBack": "파일을 제자리에 되돌리고 있습니다.",
        "restoringFiles": "파일 복원 중: {{countText}}",
        "scanning": "항목 검사 중: {{countText}}",
        "sendingChanges": "변경된 파일을 클라우드로 보내고 있습니다.",
        "uploadingFiles": "파일 업로드 중: {{countText}}",
        "wrappingUp": "마무리하고 최종 상태를 저장하고 있습니다.",
        "writingSnapshot": "백업 버전 정보를 기록하고 있습니다."
      },
      "title": "클라우드 백업",
      "description": "월드, 팩, 스킨을 내 클라우드 저장소에 백업합니다.",
      "unavailableTitle": "클라우드 백업을 사용할 수 없습니다",
      "health": {
        "reconnect": {
          "title": "백업을 계속하려면 {{provider}}을(를) 다시 연결하세요",
          "desc": "{{provider}} 계정 접근 권한이 만료되었거나 취소되었습니다. 기존 백업은 안전합니다. 한 번 다시 연결하면 로그인한 모든 기기에서 다시 사용할 수 있습니다."
        },
        "off": {
          "title": "클라우드 백업이 꺼져 있습니다",
          "desc": "새로 백업되는 것이 없습니다. 기존 백업은 {{provider}}에 남아 있습니다."
        },
        "quota": {
          "title": "{{provider}} 저장 공간이 가득 찼습니다",
          "desc": "마지막 백업을 저장하지 못했습니다. {{provider}}의 공간을 확보하거나, 백업할 항목이나 백업 지점을 줄인 뒤 다시 시도하세요."
        },
        "restoreAvailable": {
          "title": "이 PC에 없는 백업을 찾았습니다",
          "desc": "{{provider}}에 여기 없는 월드나 팩이 있습니다. 복원해서 되찾으세요."
        },
        "failing": {
          "title": "마지막 백업이 완료되지 않았습니다",
          "desc": "이유: {{error}}",
          "retry": "{{when}}에 다시 시도합니다."
        },
        "firstBackup": {
          "title": "첫 백업 준비 완료",
          "desc": "아래에서 백업할 항목을 확인한 다음 첫 백업을 시작하세요. 월드가 크면 첫 백업에 시간이 걸릴 수 있습니다."
        },
        "stale": {
          "title": "마지막 백업: {{time}}",
          "desc": "한동안 백업된 것이 없습니다. 백업 시간에 앱을 열어 두거나 지금 백업하세요."
        },
        "protected": {
          "title": "콘텐츠가 백업되었습니다",
          "desc": "마지막 백업 {{time}}, {{provider}}에 저장됨.",
          "descNoDate": "{{provider}}에 저장됨."
        },
        "catchUpNote": "그 시간에 앱이 닫혀 있으면 다음에 시작할 때 백업합니다.",
        "factItems": "백업된 항목",
        "factLast": "마지막 백업",
        "factNext": "다음 백업",
        "factPoints": "백업 지점",
        "minecraftBlocksBackup": "백업하려면 Minecraft를 닫으세요. 게임이 열린 상태로 백업하면 쓰다 만 월드가 저장될 수 있습니다.",
        "minecraftOpen": "Minecraft가 열려 있습니다. 닫을 때까지 백업이 기다립니다.",
        "never": "없음",
        "nextManual": "지금 백업을 선택할 때만",
        "nextStartup": "앱이 시작될 때",
        "retryAt": "다시 시도 {{when}}",
        "startFirstBackup": "첫 백업 시작",
        "turnOn": "클라우드 백업 켜기",
        "whenOn": "{{day}} {{time}}",
        "whenToday": "오늘 {{time}}",
        "whenTomorrow": "내일 {{time}}"
      },
      "backupNow": "지금 백업",
      "backupVersions": "저장할 백업 지점",
      "connected": "{{provider}} 연결됨.",
      "connectedWithEmail": "{{provider}} 연결됨 ({{email}}).",
      "connection": "연결",
      "dismiss": "닫기",
      "enableByos": "클라우드 백업 사용",
      "saved": "저장됨",
      "storageCalculating": "이 앱이 사용하는 백업 저장 공간: 계산 중...",
      "storageProvider": "저장소 제공업체",
      "storageUnavailable": "이 앱이 사용하는 백업 저장 공간: 알 수 없음.",
      "storageUsed": "이 앱이 사용하는 백업 저장 공간: {{bytes}}{{updating}}",
      "switchProviderDesc": "백업은 한 번에 한 제공업체로만 저장됩니다. 변경하면 로그인한 모든 기기에 적용됩니다.",
      "turnOffDesc": "끄면 새로 백업되는 것이 없습니다. 기존 백업은 그대로 남습니다.",
      "whatToBackup": "백업할 항목",
      "whatToBackupDesc": "백업에 포함할 콘텐츠 종류와 항목을 고르세요.",
      "scopeKeepNote": "종류의 체크를 해제하면 그 종류의 새 백업이 멈춥니다. 이미 백업된 사본은 만료될 때까지 남습니다.",
      "retentionOptions": {
        "5": "백업 지점 5개 (클라우드 저장 공간 최소)",
        "10": "백업 지점 10개 (권장)",
        "15": "백업 지점 15개 (기록 최대)"
      },
      "retentionOptionsCustom_other": "백업 지점 {{count}}개",
      "retentionSpan": {
        "days_other": "매일 백업하면 최소 {{count}}일 전까지 되돌아갈 수 있습니다. 변경이 없는 날은 백업 지점을 쓰지 않습니다.",
        "weeks_other": "매주 백업하면 최소 {{count}}주 전까지 되돌아갈 수 있습니다. 변경이 없는 주는 백업 지점을 쓰지 않습니다.",
        "untimed": "변경 사항을 찾은 백업마다 백업 지점을 하나 씁니다. 한도에 도달하면 가장 오래된 것이 삭제됩니다."
      },
      "account": {
        "resolving": "계정 연결을 불러오는 중…",
        "unavailable": "연결 서비스를 사용할 수 없습니다. 백업은 안전하며 다시 시도하겠습니다.",
        "migration_conflict": "이 기기에는 다른 클라우드 연결이 있습니다. 사용할 연결을 선택하세요.",
        "legacy_owner_required": "이 기기에 저장된 연결이 내 계정의 것인지 확인하세요.",
        "disconnect_pending": "연결 해제가 대기 중이며 온라인이 되면 다시 시도합니다.",
        "description": "저장소 연결은 계정에 저장되므로 로그인한 모든 기기에서 사용할 수 있습니다.",
        "reconnect": "{{provider}} 다시 연결",
        "replace": "계정 연결 바꾸기",
        "replaceConfirm": "모든 기기의 연결을 이 기기의 연결로 바꿀까요? 기존 백업은 유지됩니다.",
        "retryDisconnect": "연결 해제 다시 시도",
        "saved": "연결이 계정에 안전하게 저장되었습니다.",
        "useAccount": "계정 연결 사용",
        "associate": "이 계정에 저장"
      },
      "setup": {
        "title": "월드와 팩을 백업하세요",
        "desc": "Tessaline은 월드, 팩, 스킨의 사본을 내 Google Drive 또는 Dropbox에 저장합니다. 파일은 내 저장소에 남으며 이 PC나 다른 PC에서 복원할 수 있습니다.",
        "step1": "저장소 연결",
        "step2": "백업할 항목 선택",
        "step3": "첫 백업 실행",
        "connectHint": "연결하고 로그인"
      },
      "itemScope": {
        "modeLabel": "백업할 항목",
        "everything": "체크한 종류의 모든 항목",
        "everythingDesc": "이 종류의 새 항목은 자동으로 백업됩니다. 특정 항목은 건너뛸 수 있습니다.",
        "chosen": "내가 고른 항목만 백업",
        "chosenDesc": "고른 항목만 백업합니다. 새 항목은 추가할 때까지 백업되지 않습니다.",
        "skippedTitle": "건너뛴 항목",
        "skippedCount": "건너뜀: {{count}}",
        "skippedNone": "건너뛰는 항목이 없습니다.",
        "includedCount": "개별로 켬: {{count}}",
        "chooseSkipped": "건너뛸 항목 선택",
        "chosenTitle": "고른 항목",
        "chosenCount": "선택됨: {{count}}",
        "chosenNone": "아직 고른 항목이 없어 아무것도 백업되지 않습니다.",
        "chooseItems": "항목 선택",
        "typesLabel": "백업할 종류",
        "typesLockedNote": "종류는 모든 항목을 백업할 때 적용됩니다. 고른 항목 방식에서는 선택한 것만 백업됩니다.",
        "localNote": "고르거나 건너뛴 항목은 이 PC에만 저장됩니다.",
        "saveFailed": "설정을 저장하지 못했습니다.",
        "picker": {
          "titleSkip": "건너뛸 항목 선택",
          "titleChoose": "백업할 항목 선택",
          "descSkip": "백업에 넣고 싶지 않은 것을 체크하세요. 나중에 추가하는 항목을 포함해 나머지는 모두 백업됩니다.",
          "descChoose": "체크한 항목만 백업됩니다. 나중에 추가하는 항목은 여기서 체크할 때까지 백업되지 않습니다.",
          "dev": "개발용",
          "empty": "이 PC에서 월드, 팩, 스킨을 찾지 못했습니다.",
          "keepNote": "건너뛴 항목의 이미 백업된 사본은 저장된 백업 지점에서 빠질 때까지 남습니다.",
          "loadFailed": "이 PC의 항목 목록을 가져오지 못했습니다: {{error}}",
          "loading": "월드, 팩, 스킨을 찾는 중…",
          "needOne": "항목을 하나 이상 체크하세요.",
          "noMatches": "검색과 일치하는 항목이 없습니다.",
          "search": "이름으로 검색",
          "skipNone": "건너뛴 항목 없음. 항목 {{total}}개가 모두 백업됩니다.",
          "skipSummary": "{{total}}개 중 {{count}}개 건너뜀",
          "skippedTag": "건너뜀",
          "summary": "백업 대상: {{total}}개 중 {{count}}개",
          "filter": {
            "all": "전체",
            "worlds": "월드",
            "addons": "애드온",
            "resource": "리소스",
            "behavior": "행동",
            "skins": "스킨"
          }
        }
      },
      "progress": {
        "backupInProgress": "백업 진행 중",
        "checkingFiles": "파일 확인 중",
        "finishingBackup": "백업 마무리 중",
        "finishingRestore": "복원 마무리 중",
        "preparingRestore": "복원 준비 중",
        "restoreInProgress": "복원 진행 중",
        "restoring": "파일 복원 중",
        "saving": "백업 저장 중",
        "uploading": "변경된 파일 업로드 중",
        "workingOnBackup": "백업 작업 중"
      },
      "schedule": {
        "title": "일정 및 기록",
        "desc": "백업이 실행되는 시점과 보관할 백업 지점 수입니다.",
        "label": "일정",
        "manualOnly": "수동으로만",
        "daily": "매일",
        "weekly": "매주",
        "startupOnly": "시작할 때만",
        "dailyBackupTime": "매일 백업 시간",
        "weeklyBackupDay": "매주 백업 요일",
        "weeklyBackupTime": "매주 백업 시간"
      },
      "scope": {
        "worlds": "월드",
        "resourcePacks": "리소스 팩",
        "behaviorPacks": "행동 팩",
        "skins": "스킨",
        "includeDevPacks": "개발용 팩 포함"
      },
      "recovery": {
        "title": "복구 센터",
        "restoreFromBackup": "백업에서 복원",
        "refreshList": "목록 새로 고침",
        "restoreEverything": "모두 복원",
        "restoreEverythingDesc": "이 PC에 없거나 오래된 저장 항목을 모두 되돌립니다",
        "restoreSelected_other": "선택 항목 복원 ({{count}})",
        "searchPlaceholder": "이름으로 검색...",
        "clearSearch": "검색 지우기",
        "filterAll": "모든 콘텐츠",
        "filterWorlds": "월드",
        "filterResourcePacks": "리소스 팩",
        "filterBehaviorPacks": "동작 팩",
        "filterSkins": "스킨",
        "sortLabel": "정렬 기준",
        "sortRecent": "최근 백업순",
        "sortName": "이름 (A-Z)",
        "sortVersions": "버전 수",
        "savedItems": "저장된 항목",
        "selectAllShown": "표시된 항목 모두 선택",
        "selectedCount_other": "{{count}}개 선택됨",
        "itemCount_other": "항목: {{count}}",
        "selectItem": "{{name}} 선택",
        "versionCount_other": "버전 {{count}}개",
        "lastBackup": "마지막 백업: {{date}}",
        "versionTimeline": "백업 버전",
        "latestVersion": "최신",
        "changedFilesCount_other": "변경된 파일: {{count}}",
        "restoreToMinecraft": "Minecraft에 복원",
        "inProgress": "복구 진행 중",
        "preparing": "복구 준비 중",
        "noItemSelected": "목록에서 항목을 선택하면 버전 기록과 복구 옵션을 볼 수 있습니다.",
        "noMatchingItems": "필터나 검색과 일치하는 항목이 없습니다.",
        "noSavedItems": "아직 백업 버전이 없습니다. 먼저 백업을 실행한 뒤 여기로 돌아와 저장된 항목을 둘러보거나 나중에 복구하세요.",
        "noSavedItemsYet": "아직 저장된 항목이 없습니다",
        "itemTypeWorld": "월드",
        "itemTypeResource": "리소스 팩",
        "itemTypeBehavior": "동작 팩",
        "itemTypeSkin": "스킨",
        "itemFallback": "항목",
        "statusModifiedLocally": "로컬에서 수정됨",
        "statusNotOnDevice": "현재 설치되지 않음",
        "statusNewerInCloud": "클라우드에 더 새로운 버전",
        "statusInSync": "모두 동기화됨",
        "descModifiedLocallyWorld": "이 PC의 월드가 이 백업과 다릅니다. 변경하기 전에 별도의 복사본으로 복원할지 교체할지 선택합니다.",
        "descModifiedLocallyItem": "이 PC의 복사본이 이 백업과 다릅니다. 변경하기 전에 유지할지 교체할지 선택합니다.",
        "descNotOnDevice": "이 항목은 백업에 저장되어 있지만 Minecraft에는 없습니다. 복원하면 설치됩니다.",
        "descNewerInCloud": "이 백업 버전에는 로컬에 적용되지 않은 변경 사항이 있습니다. 복원하면 업데이트됩니다.",
        "descInSync": "로컬 파일이 이 백업 스냅샷과 일치합니다. 복구할 필요가 없습니다.",
        "everythingInSync": "모두 동기화됨",
        "exportAsWorld": ".mcworld로 내보내기",
        "exportAsPack": ".mcpack으로 내보내기",
        "exportSuccess": "{{name}}을(를) 내보냈습니다",
        "exportFailed": "내보내기 실패: {{error}}",
        "missingContentBanner": "백업된 항목 중 일부가 이 PC에 없습니다. 모두 복원해 되돌리거나 아래에서 항목을 고르세요.",
        "minecraftBlocksRestore": "복원하려면 Minecraft를 닫으세요. 게임이 열린 상태에서 복원하면 월드가 손상될 수 있습니다.",
        "started": "복구를 시작했습니다",
        "done": "복원이 완료되었습니다.",
        "copyNote": "복사본으로 복원된 월드는 이름 뒤에 \"(Restored\"와 날짜가 붙어 월드 목록에 나타납니다.",
        "partial": "복원이 끝났지만 일부 파일을 복원하지 못했습니다. 다시 시도하거나 해당 항목을 하나씩 복원하세요.",
        "selectVersion": "복원하기 전에 백업 버전을 선택하세요.",
        "selectItemFirst": "복원할 항목을 하나 이상 선택하세요.",
        "chooseVersion": "백업 버전을 선택하세요",
        "loadFailed": "백업 버전을 불러오지 못했습니다: {{error}}",
        "confirm": {
          "recoverAllTitle": "모든 항목 복구",
          "restoreSelectedTitle_other": "선택한 항목 복원 ({{count}})",
          "restoringFrom": "모든 항목을 복원할 시점:",
          "snapshotLabel": "백업 지점",
          "changedFiles_other": "변경된 파일 {{count}}개",
          "restoreFromSummary": "복원하기 전에 이 PC에서 무엇이 바뀌는지 확인하세요.",
          "statInSync": "동기화됨",
          "statToRestore": "복원 대상",
          "statConflicts": "충돌",
          "noConflicts": "누락된 항목 {{missing}}개를 복원하고 항목 {{pending}}개를 백업에서 업데이트합니다. 이미 최신인 항목은 바뀌지 않습니다.",
          "hasConflicts_other": "항목 {{count}}개에 백업과 다른 로컬 수정 사항이 있습니다.",
          "policyTitle": "충돌 해결 정책",
          "policySafe": "안전 모드 (권장)",
          "policySafeDesc": "충돌하는 월드는 새 복사본으로 복원하고 로컬 팩/스킨은 유지합니다. 기존 로컬 작업은 덮어쓰지 않습니다.",
          "policySkip": "충돌 항목 건너뛰기",
          "policySkipDesc": "누락된 항목만 복원합니다. 로컬에서 수정한 월드, 팩, 스킨은 모두 그대로 둡니다.",
          "policyCustom": "항목별로 검토",
          "policyCustomDesc": "항목별 충돌 해결 창을 열어 충돌하는 각 항목의 처리 방법을 정합니다.",
          "policyOverwrite": "모든 로컬 변경 사항 덮어쓰기",
          "policyOverwriteDesc": "모든 로컬 파일을 백업 버전으로 교체합니다. 경고: 저장되지 않은 로컬 변경 사항이 사라집니다.",
          "proceed": "복구 진행",
          "selectedNotInSnapshot_other": "선택한 항목 {{count}}개가 이 백업 지점에 없어 복원되지 않습니다. 위에서 다른 백업 지점을 고르거나 각 항목의 버전 기록에서 복원하세요."
        },
        "conflicts": {
          "title": "복원 충돌 해결",
          "desc": "복원하기 전에 충돌 해결 방법을 선택하세요.",
          "filesCount_other": "충돌하는 파일 {{count}}개 발견",
          "restoreAsCopy": "새 복사본으로 복원 (안전 기본값)",
          "restoreAsCopyDesc": "별도의 월드 복사본으로 복원하므로 현재 로컬 월드는 안전하게 그대로 유지됩니다.",
          "overwriteLocal": "로컬 월드 덮어쓰기",
          "overwriteLocalDesc": "로컬 월드를 백업 버전으로 완전히 교체합니다.",
          "overwriteLocalPack": "로컬 팩 덮어쓰기",
          "overwriteLocalPackDesc": "로컬 팩 파일을 백업 버전으로 완전히 교체합니다.",
          "overwriteLocalSkin": "로컬 스킨 덮어쓰기",
          "overwriteLocalSkinDesc": "로컬 스킨을 백업 버전으로 완전히 교체합니다.",
          "skip": "건너뛰기",
          "skipDesc": "현재 로컬 월드를 유지하고 복원하지 않습니다.",
          "skipPack": "팩 건너뛰기",
          "skipPackDesc": "현재 로컬 팩을 유지하고 복원하지 않습니다.",
          "skipSkin": "스킨 건너뛰기",
          "skipSkinDesc": "현재 로컬 스킨을 유지하고 복원하지 않습니다.",
          "apply": "적용 후 복원"
        }
      },
      "toggle": {
        "title": "클라우드 백업에 포함",
        "hint": "이 항목을 클라우드 백업에 포함할지 선택합니다. 유형 설정보다 우선합니다.",
        "never": "아직 백업되지 않음",
        "backedUp": "백업됨 {{when}}",
        "outdated": "변경 사항 백업 안 됨 · 마지막 백업 {{when}}",
        "versionHistory": "버전 기록",
        "versionHistoryHint": "이전에 백업한 버전을 보고 복원합니다",
        "saveFailed": "설정을 저장하지 못했습니다."
      }
    },
    "accountTitle": "계정",
    "accountDesc": "계정이 있으면 모든 기기에서 프로필과 설정이 똑같이 유지됩니다.",
    "accountUnavailableTitle": "계정을 사용할 수 없습니다",
    "signedInAs": "{{name}}(으)로 로그인됨",
    "notSignedIn": "로그인하지 않음",
    "manageAccount": "계정 관리",
    "syncMetadataTitle": "클라우드 동기화(메타데이터만)",
    "syncUnavailableTitle": "클라우드 동기화를 사용할 수 없습니다",
    "sync": "클라우드 동기화",
    "syncDesc": "애드온 프로필과 팩 메타데이터를 클라우드 계정과 자동으로 동기화하고, 앱을 시작할 때 최신 클라우드 데이터를 가져옵니다.",
    "signInToEnable": "이 기능을 사용하려면 로그인하세요.",
    "statusOnline": "클라우드 상태: 온라인",
    "statusDisabled": "클라우드 상태: 사용 안 함",
    "uploading_one": "대기 중인 변경 사항 {{count}}개 업로드 중",
    "uploading_other": "대기 중인 변경 사항 {{count}}개 업로드 중",
    "lastSynced": "마지막 동기화: {{date}}",
    "syncProfiles": "애드온 프로필 동기화",
    "syncProfilesDesc": "애드온 프로필을 클라우드에 백업하고 동기화합니다.",
    "syncPacks": "팩 동기화",
    "syncPacksDesc": "팩 메타데이터를 클라우드에 백업하고 동기화합니다(애드온, 리소스 팩, 행동 팩).",
    "syncFrequency": "동기화 빈도",
    "syncFrequencyDesc": "앱이 데이터를 클라우드와 동기화할 시점을 선택하세요. 모든 간격 옵션은 앱 시작 시에도 동기화합니다.",
    "syncTrigger": {
      "onEachEdit": "편집할 때마다",
      "onStartupOnly": "시작할 때만",
      "every15m": "15분마다",
      "every30m": "30분마다",
      "every1h": "1시간마다",
      "every2h": "2시간마다"
    },
    "gate": {
      "title": "클라우드를 사용하려면 로그인하세요",
      "description": "Tessaline 계정에 로그인하면 애드온 프로필과 팩 메타데이터를 기기 간에 동기화하고 클라우드 백업을 설정할 수 있습니다.",
      "signInButton": "로그인"
    }
  },
  "language": {
    "fallbackMessage": "번역 파일을 찾을 수 없어 영어를 사용합니다",
    "failedChange": "언어를 변경하지 못했습니다",
    "title": "언어",
    "description": "인터페이스 언어입니다. 팩과 월드의 텍스트는 원래 언어를 유지합니다.",
    "systemOption": "시스템 언어",
    "note": "게임 파일에서 온 메시지는 그대로 표시됩니다."
  },
  "title": "설정",
  "subtitle": "Tessaline을 원하는 대로 설정하세요",
  "notAvailableInBuild": "이 기능은 이 빌드에서 아직 사용할 수 없습니다.",
  "tabs": {
    "appearance": "모양",
    "installation": "설치",
    "skinEditor": "스킨 편집기",
    "updates": "업데이트",
    "cloud": "클라우드",
    "directories": "폴더",
    "language": "언어",
    "about": "정보"
  },
  "appearance": {
    "title": "모양",
    "description": "인터페이스의 모양을 선택하세요. 변경 사항은 바로 적용됩니다.",
    "interfaceStyle": "인터페이스 스타일",
    "interfaceStyleDesc": "앱의 전체적인 모습입니다.",
    "workshop": "워크숍",
    "classic": "클래식",
    "bedrock": "Bedrock",
    "accentColor": "강조 색상",
    "accentColorDesc": "현재 스타일의 강조 표시, 버튼, 선택 항목에 쓰입니다.",
    "accentOptions": {
      "green": "초록",
      "brown": "갈색",
      "blue": "파랑",
      "red": "빨강",
      "violet": "보라"
    },
    "colorMode": "색상 모드",
    "colorModeDesc": "시스템을 따르거나 항상 어둡거나 밝은 색을 사용합니다.",
    "colorModeOptions": {
      "system": "시스템",
      "dark": "어둡게",
      "light": "밝게"
    },
    "interfaceSize": "인터페이스 크기",
    "interfaceSizeDesc": "글자와 컨트롤을 작게 또는 크게 만듭니다.",
    "interfaceSizeNames": {
      "compact": "작게",
      "default": "기본",
      "comfortable": "넉넉하게"
    },
    "interfaceSizeReset": "초기화",
    "interfaceSizeError": "인터페이스 크기를 바꾸지 못했습니다.",
    "emberCompanion": "고양이 Ember",
    "emberCompanionDesc": "Bedrock 테마에 사는 작은 고양이입니다. 앱을 탐험하고, 낮잠을 자고, 놀고, 사용자의 행동에 반응합니다. 쓰다듬거나 코를 톡 건드리거나 들어 올려 보세요.",
    "holidayDecorations": "연말 장식",
    "holidayDecorationsDesc": "겨울 휴가 동안 제목 표시줄과 Marketplace 버튼에 눈이 쌓이고 Ember는 축제 모자를 씁니다. 12월 1일부터 1월 6일까지 표시됩니다."
  },
  "installation": {
    "title": "설치",
    "description": "팩, 애드온, 월드를 설치할 때의 동작입니다.",
    "moveSourceToTrash": {
      "label": "설치한 파일을 휴지통으로 이동",
      "description": "설치가 성공하면 원본 파일을 휴지통으로 옮깁니다."
    },
    "downgradeBehavior": "이전 버전",
    "downgradeBehaviorDesc": "설치로 인해 팩이 더 오래된 버전으로 바뀌는 경우의 동작입니다.",
    "downgradeBehaviorOptions": {
      "ask": "매번 묻기",
      "allow": "항상 허용"
    },
    "historyRetention": "설치 기록",
    "historyRetentionDesc": "설치 페이지의 기록에 남길 설치 수입니다.",
    "historyRetentionOptions": {
      "10": "10개 항목",
      "25": "25개 항목",
      "50": "50개 항목",
      "100": "100개 항목",
      "200": "200개 항목"
    },
    "historyRetentionCustom": "{{count}}개 항목"
  },
  "skinEditor": {
    "title": "스킨 편집기",
    "description": "스킨 페이지에 있는 스킨 편집기의 기본값입니다.",
    "canvasSection": "캔버스",
    "editingSection": "편집",
    "recentSection": "최근 항목",
    "defaultView": "기본 보기",
    "defaultViewDesc": "편집기를 열 때의 보기입니다.",
    "defaultViewOptions": {
      "2d": "텍스처",
      "3d": "모델"
    },
    "showGrid": "픽셀 격자",
    "showGridDesc": "편집기를 열 때 텍스처에 격자를 표시합니다.",
    "gridColor": "격자 색상",
    "gridColorOptions": {
      "white": "흰색",
      "black": "검은색"
    },
    "gridStyle": "격자 강도",
    "gridStyleOptions": {
      "subtle": "약하게",
      "normal": "보통",
      "strong": "강하게"
    },
    "canvasTheme": "캔버스 배경",
    "canvasThemeDesc": "투명한 픽셀 뒤에 보이는 체크무늬입니다.",
    "canvasThemeOptions": {
      "light": "밝게",
      "dark": "어둡게"
    },
    "previewBackground": "미리 보기 배경",
    "previewBackgroundOptions": {
      "transparent": "투명",
      "dark": "어둡게",
      "light": "밝게"
    },
    "historyLimit": "실행 취소 기록",
    "historyLimitDesc": "스킨마다 실행 취소할 수 있는 단계 수입니다.",
    "historySteps": "{{count}}단계",
    "autosaveDelay": "자동 저장",
    "autosaveDelayDesc": "변경 후 작업이 저장되기까지의 시간입니다.",
    "autosaveDelayOptions": {
      "fast": "빠르게",
      "normal": "보통",
      "relaxed": "여유 있게"
    },
    "recentSkinsLimit": "최근 스킨",
    "recentSkinsLimitDesc": "편집기가 기억하는 최근에 연 스킨 수입니다.",
    "recentSkinsCount": "{{count}}개",
    "clearRecent": "최근 목록 지우기",
    "clearRecentDesc": "최근에 연 스킨이나 최근에 쓴 색상을 지웁니다.",
    "clearRecentSkins": "스킨 지우기",
    "clearRecentColors": "색상 지우기",
    "recentSkinsCleared": "최근 스킨을 지웠습니다",
    "recentColorsCleared": "최근 색상을 지웠습니다",
    "reset": "환경설정 초기화",
    "resetDesc": "스킨 편집기의 모든 환경설정을 기본값으로 되돌립니다.",
    "resetButton": "기본값으로 되돌리기",
    "resetDone": "스킨 편집기 환경설정을 초기화했습니다",
    "saveFailed": "스킨 편집기 설정을 저장하지 못했습니다. 다시 시도해 주세요."
  },
  "updates": {
    "title": "업데이트",
    "description": "Tessaline이 최신 상태를 유지하는 방법입니다.",
    "autoDownload": "업데이트 자동 다운로드",
    "autoDownloadDesc": "새 버전을 백그라운드에서 내려받고 원할 때 설치합니다.",
    "autoDownloadOpts": {
      "on": "켜짐",
      "off": "꺼짐"
    }
  },
  "directories": {
    "title": "게임 폴더",
    "description": "Tessaline이 팩과 월드를 표시하는 Minecraft 폴더입니다.",
    "warning": "Minecraft가 데이터를 다른 곳에 저장하는 경우에만 이 폴더를 바꾸세요. 목록에서 빠진 폴더의 콘텐츠는 표시되지 않습니다.",
    "primary": "기본",
    "shared": "공유",
    "profile": "프로필",
    "loading": "폴더를 불러오는 중...",
    "none": "게임 폴더를 찾지 못했습니다.",
    "open": "폴더 열기",
    "change": "변경",
    "chooseFolder": "폴더 선택",
    "remove": "제거",
    "removeNamed": "{{path}} 제거",
    "addFolders": "폴더 추가",
    "resetToDefault": "기본값으로 되돌리기",
    "unavailableTitle": "게임 폴더를 사용할 수 없습니다"
  },
  "about": {
    "title": "정보",
    "version": "버전 {{version}}",
    "description": "Tessaline은 이 컴퓨터에 있는 Minecraft: Bedrock Edition의 팩, 애드온, 월드, 스킨을 관리합니다.",
    "changelog": "변경 내역",
    "community": "커뮤니티",
    "legal": "법적 고지",
    "read": "읽기",
    "feedback": {
      "title": "의견 보내기",
      "description": "잘 되는 점과 개선할 점을 알려 주세요. 1분도 걸리지 않습니다.",
      "openButton": "의견 보내기",
      "formTitle": "의견을 들려주세요",
      "formDescription": "사용 경험을 평가하고 원하면 의견을 남겨 주세요.",
      "ratingPrompt": "Tessaline을 어떻게 평가하시겠어요?",
      "starLabel_one": "별 {{count}}개",
      "starLabel_other": "별 {{count}}개",
      "commentLabel": "추가 의견(선택 사항)",
      "commentPlaceholder": "좋았던 점, 아쉬웠던 점, 앞으로 보고 싶은 기능...",
      "counter": "{{count}} / 1200",
      "submit": "의견 제출",
      "chooseRating": "제출하기 전에 별점을 선택하세요.",
      "thanks": "의견을 보내 주셔서 감사합니다!",
      "error": "오류: {{error}}"
    },
    "discord": "Discord 커뮤니티",
    "discordDesc": "커뮤니티 서버에서 작품을 공유하고, 도움을 받고, 새 기능 소식을 받아 보세요.",
    "joinDiscord": "Discord 참여",
    "kofi": "프로젝트 후원",
    "kofiDesc": "Tessaline은 여가 시간에 만들어집니다. 작은 후원이 계속 개발하는 데 힘이 됩니다.",
    "supportButton": "후원하기",
    "privacyPolicy": "개인정보 처리방침",
    "privacyPolicyDesc": "Tessaline이 저장하고 보내는 정보와 그 이유입니다.",
    "terms": "서비스 약관",
    "termsDesc": "Tessaline과 온라인 서비스의 이용 약관입니다."
  }
} satisfies TranslationTree;

export const common = {
  "loading": "불러오는 중...",
  "cancel": "취소",
  "selectAll": "모두 선택",
  "deselectAll": "모두 선택 해제",
  "close": "닫기",
  "saving": "저장 중...",
  "enabled": "사용",
  "disabled": "사용 안 함",
  "signIn": "로그인",
  "refresh": "새로 고침",
  "select": "선택",
  "clear": "지우기",
  "dismiss": "숨기기",
  "delete": "삭제",
  "tryAgain": "다시 시도",
  "peekInside": "내용 보기",
  "openFolder": "폴더 열기",
  "prev": "이전",
  "next": "다음",
  "showingRange": "{{total}}개 중 {{first}}–{{last}}",
  "failedDismissCloudMetadata": "클라우드 메타데이터를 숨기지 못했습니다: {{error}}",
  "exportedFailed": "내보냄 {{exported}}개, 실패 {{failed}}개",
  "save": "저장",
  "rename": "이름 바꾸기",
  "manage": "관리",
  "collapse": "접기",
  "expand": "펼치기",
  "on": "켜짐",
  "off": "꺼짐",
  "yes": "예",
  "no": "아니요",
  "unknown": "알 수 없음",
  "error": "오류",
  "unexpectedError": "예기치 않은 오류",
  "duplicate": "복제",
  "discard": "변경 취소",
  "applying": "적용 중...",
  "doNotApply": "적용 안 함",
  "applySubset": "설치된 팩만 적용",
  "reset": "초기화",
  "createAccount": "계정 만들기",
  "verifyAndSignIn": "코드 확인 후 로그인으로 이동",
  "usedEmailLink": "이메일 링크를 사용했어요, 로그인으로 이동",
  "resendVerification": "인증 이메일 다시 보내기",
  "backToCreateAccount": "계정 만들기로 돌아가기",
  "iveVerifiedEmail": "이메일 인증을 마쳤어요",
  "useDifferentAccount": "다른 계정 사용",
  "backToSignIn": "로그인으로 돌아가기",
  "sendResetEmail": "재설정 이메일 보내기",
  "resetPassword": "비밀번호 재설정",
  "show": "보기",
  "hide": "숨기기",
  "signOut": "로그아웃",
  "resendEmail": "이메일 다시 보내기",
  "uploading": "업로드 중...",
  "saveChanges": "변경 사항 저장",
  "resendCode": "코드 다시 보내기",
  "sendNewCode": "새 코드 보내기",
  "sendVerificationCode": "인증 코드 보내기",
  "verifyAndUpdate": "인증 후 변경",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "연결 해제"
} satisfies TranslationTree;

export const colorPicker = {
  "open": "색상 선택",
  "area": "채도와 밝기",
  "hue": "색조",
  "hex": "16진수 색상",
  "red": "빨강",
  "green": "초록",
  "blue": "파랑"
} satisfies TranslationTree;

export const button = {
  "export": "내보내기",
  "delete": "삭제",
  "dismissBoth": "둘 다 숨기기",
  "removeDismiss": "제거 / 숨기기",
  "removeBoth": "둘 다 제거",
  "removeAll": "모두 제거",
  "peekRp": "RP 내용 보기",
  "peekBp": "BP 내용 보기",
  "openRpFolder": "RP 폴더 열기",
  "openBpFolder": "BP 폴더 열기",
  "exportMcpack": ".mcpack으로 내보내기",
  "removeAddon": "애드온 제거",
  "removeDismissAddon": "애드온 제거 / 숨기기",
  "dismissFromCloud": "클라우드에서 숨기기",
  "createWorld": "월드 만들기",
  "creating": "만드는 중...",
  "exportMcworld": ".mcworld로 내보내기",
  "openFolder": "폴더 열기",
  "removeWorld": "월드 제거",
  "savePacks": "팩 저장",
  "saveSettings": "설정 저장",
  "newProfile": "새로 만들기",
  "applyToWorld": "월드에 적용",
  "createProfile": "프로필 만들기",
  "addPacksToProfile": "팩 추가",
  "editPacks": "팩 편집",
  "removeFromProfile": "프로필에서 제거",
  "applyProfile": "프로필 적용",
  "addPacks_other": "팩 {{count}}개 추가",
  "updateSelection": "선택 업데이트"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "알림 닫기",
  "failedScanAddons": "애드온을 검사하지 못했습니다: {{error}}",
  "failedScanWorlds": "월드를 검사하지 못했습니다: {{error}}",
  "failedStartProviderSignIn": "공급자 로그인을 시작하지 못했습니다.",
  "continueSignInBrowser": "브라우저에서 {{provider}} 로그인을 계속하세요.",
  "couldNotStartRestoreOnboarding": "복원을 시작하지 못했습니다: {{error}}",
  "byosBackupFailedTitle": "클라우드 백업 실패",
  "byosBackupFailedReauth": "{{provider}} 연결이 만료되어 예약된 백업이 실행되지 않았습니다. 콘텐츠를 계속 보호하려면 다시 연결하세요.",
  "byosBackupFailedQuota": "{{provider}} 저장소가 가득 차 예약된 백업을 저장하지 못했습니다. 공간을 확보하거나 백업 대상을 조정하세요.",
  "byosBackupFailedGeneric": "예약된 백업에 실패했습니다: {{message}} 자동으로 다시 시도합니다. 자세한 내용은 설정 → 클라우드에서 확인하세요.",
  "byosBackupFailedAction": "백업 설정 열기",
  "cloudSyncEnabled": "클라우드 동기화 기능이 켜졌습니다.",
  "controlSyncSettings": "동기화 설정 관리",
  "cloudSyncReminderDesc": "애드온 프로필과 팩 메타데이터를 기기 간에 자동으로 동기화하세요.",
  "failedLoadSettings": "설정을 불러오지 못했습니다: {{error}}",
  "failedLoadPaths": "게임 폴더를 불러오지 못했습니다: {{error}}",
  "failedOpenDialog": "폴더 선택 창을 열지 못했습니다: {{error}}",
  "settingSaveFailed": "설정을 저장하지 못해 이전 값으로 되돌렸습니다.",
  "settingSaveFailedWithError": "설정을 저장하지 못했습니다: {{error}}",
  "themeSwitched": "{{variant}}(으)로 전환했습니다",
  "accentSwitched": "강조 색상을 {{accent}}(으)로 설정했습니다",
  "languageChanged": "언어를 {{language}}(으)로 바꿨습니다",
  "directoryUpdated": "게임 폴더를 업데이트했습니다",
  "directoriesAdded": "게임 폴더 추가됨: {{count}}",
  "directoryAlreadyListed": "그 폴더는 이미 목록에 있습니다.",
  "directoryRemoved": "게임 폴더를 제거했습니다",
  "pathsReset": "게임 폴더를 기본값으로 되돌렸습니다",
  "cloudSyncToggled": "클라우드 동기화: {{status}}",
  "cloudSyncDisabledAllOff": "클라우드 동기화 꺼짐: 모든 동기화 항목이 꺼져 있습니다",
  "profileSyncToggled": "애드온 프로필 동기화: {{status}}",
  "packSyncToggled": "팩 동기화: {{status}}",
  "syncFrequencySet": "클라우드 동기화 빈도를 {{val}}(으)로 설정했습니다",
  "genericError": "문제가 발생했습니다. 다시 시도해 주세요.",
  "removedAddon": "\"{{name}}\"을(를) 제거했습니다",
  "failedRemoveAddon": "애드온을 제거하지 못했습니다: {{error}}",
  "dismissedFromCloud": "\"{{name}}\"을(를) 클라우드에서 숨겼습니다",
  "dismissedCloudAddon": "클라우드 애드온 \"{{name}}\"을(를) 숨겼습니다",
  "dismissedCloudMetadata_one": "\"{{name}}\"의 클라우드 메타데이터 {{count}}개를 숨겼습니다",
  "dismissedCloudMetadata_other": "\"{{name}}\"의 클라우드 메타데이터 {{count}}개를 숨겼습니다",
  "removedLocalPack_one": "\"{{name}}\"의 로컬 팩을 제거했습니다",
  "removedLocalPack_other": "\"{{name}}\"의 로컬 팩을 제거했습니다",
  "failedRemoveLocalPack_one": "\"{{name}}\"의 로컬 팩 {{count}}개를 제거하지 못했습니다",
  "failedRemoveLocalPack_other": "\"{{name}}\"의 로컬 팩 {{count}}개를 제거하지 못했습니다",
  "partiallyRemoved": "\"{{name}}\"을(를) 일부만 제거했습니다",
  "exportedAddon": "\"{{name}}\"을(를) 내보냈습니다",
  "failedExport": "내보내지 못했습니다: {{error}}",
  "cloudOnlyCannotExport": "클라우드에만 있는 항목은 이 컴퓨터에 설치되어 있지 않아 내보낼 수 없습니다.",
  "exportedPacks_one": "팩 {{count}}개를 내보냈습니다",
  "exportedPacks_other": "팩 {{count}}개를 내보냈습니다",
  "skippedCloudOnlyExport_one": "내보내는 동안 클라우드 전용 항목 {{count}}개를 건너뛰었습니다.",
  "skippedCloudOnlyExport_other": "내보내는 동안 클라우드 전용 항목 {{count}}개를 건너뛰었습니다.",
  "bulkExportFailed": "일괄 내보내기에 실패했습니다: {{error}}",
  "removedAddons_one": "애드온 {{count}}개를 제거했습니다",
  "removedAddons_other": "애드온 {{count}}개를 제거했습니다",
  "failedRemoveAddons_one": "애드온 {{count}}개를 제거하지 못했습니다",
  "failedRemoveAddons_other": "애드온 {{count}}개를 제거하지 못했습니다",
  "copiedToClipboard": "클립보드에 복사했습니다",
  "failedCopyToClipboard": "클립보드에 복사하지 못했습니다",
  "worldSettingsSaved": "월드 설정을 저장했습니다",
  "failedSaveWorldSettings": "설정을 저장하지 못했습니다: {{error}}",
  "worldCreated": "월드를 만들었습니다",
  "failedCreateWorld": "월드를 만들지 못했습니다: {{error}}",
  "renamedWorld": "월드 이름을 \"{{name}}\"(으)로 바꿨습니다",
  "failedRenameWorld": "월드 이름을 바꾸지 못했습니다: {{error}}",
  "updatedWorldPacks": "\"{{name}}\"의 팩을 업데이트했습니다",
  "failedUpdateWorldPacks": "팩을 업데이트하지 못했습니다: {{error}}",
  "exportedWorld": "\"{{name}}\"을(를) 내보냈습니다",
  "exportedWorlds_other": "월드 {{count}}개를 내보냈습니다",
  "removedWorld": "월드 \"{{name}}\"을(를) 제거했습니다",
  "failedRemoveWorld": "월드를 제거하지 못했습니다: {{error}}",
  "removedWorlds_other": "월드 {{count}}개를 제거했습니다",
  "failedRemoveWorlds_other": "월드 {{count}}개를 제거하지 못했습니다",
  "noValidFiles": "유효한 애드온 파일이나 폴더를 찾지 못했습니다. 지원 형식: .mcpack, .mcaddon, .mcworld, .mctemplate, .zip 또는 폴더",
  "unableToReadDroppedFiles": "놓은 파일의 경로를 읽을 수 없습니다. 대신 클릭해서 찾아보세요.",
  "profileCreated": "프로필 \"{{name}}\"을(를) 만들었습니다",
  "profileSaved": "프로필 \"{{name}}\"을(를) 저장했습니다",
  "failedSaveProfile": "프로필을 저장하지 못했습니다: {{error}}",
  "duplicatedProfile": "\"{{name}}\"(으)로 복제했습니다",
  "failedDuplicateProfile": "프로필을 복제하지 못했습니다: {{error}}",
  "profileDeleted": "프로필 \"{{name}}\"을(를) 삭제했습니다",
  "failedDeleteProfile": "프로필을 삭제하지 못했습니다: {{error}}",
  "failedApplyProfile": "프로필을 적용하지 못했습니다: {{error}}",
  "failedRefreshProfiles": "프로필을 새로 고치지 못했습니다: {{error}}",
  "backupNoItemsChosen": "백업할 항목을 하나 이상 고르세요.",
  "backupScopeMinRequired": "백업 종류를 하나 이상 선택해 두어야 합니다",
  "byosBackupDone": "백업이 완료되었습니다.",
  "byosBackupNotRun": "백업이 실행되지 않았습니다: {{message}}",
  "byosBackupPartial": "백업이 끝났지만 일부 파일을 업로드하지 못했습니다. 다음에 다시 시도합니다.",
  "byosBackupUpToDate": "새로 백업할 것이 없습니다. 백업이 이미 최신입니다.",
  "byosSwitchBlockedWhileRunning": "백업 또는 복원이 진행 중입니다. 끝날 때까지 기다린 후 제공업체를 바꾸세요.",
  "failedDisconnectProvider": "제공업체 연결을 해제하지 못했습니다: {{error}}",
  "failedFetchBackupStatus": "백업 상태를 가져오지 못했습니다: {{error}}",
  "errorWithText": "오류: {{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "업데이트 완료!",
  "checking": "업데이트 확인 중…",
  "available": "업데이트 가능 (v{{version}})",
  "downloading": "다운로드 중 {{percent}}%",
  "readyToInstall": "v{{version}} 설치 준비 완료",
  "failed": "업데이트 실패",
  "upToDate": "최신 상태",
  "viewChangelog": "변경 내역 보기",
  "restartToInstall": "다시 시작하여 설치",
  "downloadUpdate": "업데이트 다운로드",
  "downloadAgain": "다시 다운로드",
  "checkForUpdates": "업데이트 확인",
  "failedBanner": "업데이트를 확인하거나 설치하지 못했습니다. 새 버전이 있다면 웹사이트에서 설치해 주세요.",
  "openWebsite": "웹사이트 열기",
  "dismiss": "닫기"
} satisfies TranslationTree;

export const greeting = {
  "morning": "좋은 아침이에요",
  "afternoon": "좋은 오후예요",
  "evening": "좋은 저녁이에요"
} satisfies TranslationTree;

export const time = {
  "justNow": "방금",
  "minutesAgo": "{{count}}분 전",
  "hoursAgo": "{{count}}시간 전",
  "daysAgo": "{{count}}일 전"
} satisfies TranslationTree;

export const days = {
  "sunday": "일요일",
  "monday": "월요일",
  "tuesday": "화요일",
  "wednesday": "수요일",
  "thursday": "목요일",
  "friday": "금요일",
  "saturday": "토요일"
} satisfies TranslationTree;

export const type = {
  "resource": "리소스",
  "behavior": "행동",
  "skin": "스킨",
  "world": "월드",
  "resourcePack": "리소스 팩",
  "behaviorPack": "행동 팩"
} satisfies TranslationTree;

export const stat = {
  "addons": "애드온",
  "resourcePacks": "리소스 팩",
  "behaviorPacks": "행동 팩",
  "worlds": "월드",
  "totalSize": "전체 크기",
  "days": "{{count}}일차",
  "inGameDay": "게임 내 날짜",
  "lastPlayedAgo": "마지막 플레이: {{when}}"
} satisfies TranslationTree;

export const quickActions = {
  "installAddon": "애드온 설치",
  "importMcaddon": ".mcaddon 파일 가져오기",
  "settings": "설정",
  "configurePaths": "경로 및 테마 설정"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "최근 수정됨",
  "viewAll": "모두 보기",
  "quickActions": "빠른 작업",
  "storage": "저장 공간",
  "itemSummary": "항목 {{count}}개, 총 {{size}}",
  "byosAttention": "이 문제가 해결될 때까지 콘텐츠가 백업되지 않을 수 있습니다."
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "아직 항목이 없습니다",
  "noItemsYetDesc": "애드온을 설치하거나 월드를 만들면 여기에 표시됩니다.",
  "addonScanFailed": "애드온을 불러오지 못했습니다",
  "addonScanFailedDesc": "검색 중 문제가 발생했습니다. 설정에서 Minecraft 경로를 확인한 뒤 다시 시도하세요.",
  "noMatchingAddons": "일치하는 애드온이 없습니다",
  "tryDifferentSearch": "다른 검색어를 입력해 보세요.",
  "noAddonsFound": "애드온이 없습니다",
  "noAddonsFoundDesc": "설치 페이지에서 애드온을 설치하거나 설정에서 Minecraft 경로를 확인하세요.",
  "noWorldsFound": "월드가 없습니다",
  "noWorldsFoundDesc": "Minecraft에서 월드를 만들거나 설정에서 Minecraft 경로를 확인하세요.",
  "noMatchingWorlds": "일치하는 월드가 없습니다",
  "noPacksFound": "팩이 없습니다",
  "noPacksFoundDesc": "먼저 설치 페이지에서 팩을 설치하세요.",
  "noPacksMatch": "일치하는 팩이 없습니다",
  "tryAdjustingFilters": "필터를 조정해 보세요.",
  "noProfilesYet": "아직 프로필이 없습니다",
  "clickNewProfile": "\"새로 만들기\"를 눌러 프로필을 만드세요.",
  "noProfilesMatch": "일치하는 프로필이 없습니다",
  "noPacksAdded": "아직 추가한 팩이 없습니다. 팩 추가를 눌러 리소스 팩과 행동 팩을 넣으세요.",
  "noProfileSelected": "선택한 프로필이 없습니다",
  "noProfileSelectedDesc": "목록에서 프로필을 선택하거나 새로 만들어 리소스 팩과 행동 팩을 한데 묶으세요.",
  "createWorldFirst": "먼저 월드를 만드세요."
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "최소화",
  "maximize": "최대화",
  "close": "닫기",
  "clickToViewDetails": "클릭하여 자세히 보기",
  "selectMultipleAddons": "여러 애드온 선택",
  "exitSelectionMode": "선택 모드 종료",
  "dismissFromCloud": "클라우드에서 숨기기",
  "protectedInBackup": "백업으로 보호됨",
  "exportSelected": "선택 항목 내보내기",
  "deleteSelected": "선택 항목 삭제",
  "memoryTier": "메모리 등급",
  "clickToCopy": "클릭하여 복사",
  "selectMultipleWorlds": "여러 월드 선택",
  "exitSelectionModeWorlds": "선택 모드 종료",
  "editUsername": "사용자 이름 편집",
  "saveUsername": "사용자 이름 저장"
} satisfies TranslationTree;

export const tabs = {
  "all": "전체",
  "addons": "애드온",
  "resourcePacks": "리소스 팩",
  "behaviorPacks": "행동 팩"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "{{page}} 페이지는 아직 준비 중입니다",
  "notBuiltDesc": "Tessaline의 이 부분은 아직 만드는 중입니다. 이후 버전에서 여기에 표시됩니다.",
  "account": "계정",
  "loadFailed": "이 페이지를 불러올 수 없습니다",
  "addonsTitle": "애드온",
  "addonsSubtitle": "설치된 애드온을 살펴보고 관리하세요",
  "worldsTitle": "월드",
  "worldsSubtitle": "Minecraft Bedrock 월드를 둘러보고 관리하세요",
  "profilesTitle": "프로필"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "검색",
  "addonsTab": "애드온 검색",
  "resourcePacks": "리소스 팩 검색",
  "behaviorPacks": "행동 팩 검색",
  "worlds": "월드 검색...",
  "packs": "팩 검색...",
  "filterFiles": "파일 필터...",
  "profiles": "프로필 검색..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "내용 보기",
  "fileCount_other": "파일 {{count}}개",
  "truncated": "· 처음 10,000개 항목만 표시",
  "loading": "내용을 불러오는 중…",
  "openFolder": "폴더 열기",
  "openFile": "열기",
  "closePreview": "미리 보기 닫기",
  "expandAll": "모두 펼치기",
  "collapseAll": "모두 접기",
  "emptyFolder": "이 애드온 폴더는 비어 있습니다.",
  "couldNotRead": "애드온 내용을 읽을 수 없습니다.",
  "noFilesMatch": "\"{{search}}\"와(과) 일치하는 파일이 없습니다",
  "noPreview": "이 파일은 미리 볼 수 없습니다.",
  "linesCount_other": "{{count}}줄",
  "previewTruncated": "미리 보기가 잘렸습니다: 파일이 512 KB보다 큽니다.",
  "formatCode": "코드 서식 지정",
  "showRaw": "원본 소스 보기",
  "findInCode": "코드에서 찾기 (Ctrl+F)",
  "findPlaceholder": "파일에서 찾기…",
  "noMatches": "일치 항목 없음",
  "previousMatch": "이전 항목 (Shift+Enter)",
  "nextMatch": "다음 항목 (Enter)",
  "wrap": "자동 줄 바꿈 켜기",
  "unwrap": "자동 줄 바꿈 끄기",
  "copyCode": "코드 복사",
  "copied": "복사됨!"
} satisfies TranslationTree;

export const badge = {
  "dev": "개발",
  "addon": "애드온",
  "rpBp": "RP + BP",
  "rpAndBp": "리소스 팩 + 행동 팩",
  "typePack": "{{type}} 팩",
  "cloudOnly": "클라우드 전용",
  "notInstalled": "이 PC에 설치되지 않음",
  "partiallyInstalled": "일부 설치됨",
  "partOfAddon": "애드온의 일부",
  "resourcePackShort": "RP",
  "behaviorPackShort": "BP",
  "verified": "인증됨",
  "unverified": "미인증"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "설명 없음",
  "noDescriptionAvailable": "설명이 없습니다.",
  "profileName": "예: 서바이벌 개편, PvP 설정...",
  "profileDescription": "이 프로필의 용도를 적어 주세요...",
  "yourName": "이름",
  "username": "사용자 이름",
  "email": "you@example.com",
  "password": "8자 이상",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} 또는 사용자 이름",
  "yourPassword": "비밀번호",
  "digitCode": "6자리 코드",
  "newPassword": "8자 이상",
  "currentPassword": "현재 비밀번호",
  "enterCode": "코드 입력"
} satisfies TranslationTree;

export const metadata = {
  "created": "만든 날짜: {{date}}",
  "updated": "수정한 날짜: {{date}}"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v",
  "size": "크기",
  "version": "버전",
  "type": "유형",
  "modified": "수정됨",
  "pack": "팩",
  "uuid": "UUID",
  "manifestFormat": "매니페스트 형식",
  "modules": "모듈",
  "authors": "제작자",
  "license": "라이선스",
  "homepage": "홈페이지",
  "generatedWith": "생성 도구",
  "packScope": "팩 범위",
  "seed": "시드",
  "worldType": "월드 유형",
  "folderName": "폴더 이름",
  "gameVersion": "게임 버전",
  "baseGameVersion": "기본 게임 버전",
  "experiments": "실험",
  "loadedInCreative": "크리에이티브로 열림",
  "inGameTime": "게임 내 시간",
  "lastPlayed": "마지막 플레이"
} satisfies TranslationTree;

export const detail = {
  "linkedWith": "{{name}}({{type}})과(와) 연결됨",
  "cloudOnlyInfo": "이 팩은 클라우드 메타데이터에 있지만 이 컴퓨터에는 설치되어 있지 않습니다.",
  "minecraftVersion": "Minecraft",
  "minecraftVersionValue": "{{version}} 이상",
  "modifiedAgo": "{{time}} 수정됨",
  "subpacks": "하위 팩 ({{count}})",
  "usedInWorlds": "월드 {{count}}개에서 사용 중",
  "usedInWorlds_one": "월드 {{count}}개에서 사용 중",
  "usedInWorlds_other": "월드 {{count}}개에서 사용 중",
  "notActiveInWorlds": "현재 어떤 월드에서도 사용되지 않습니다.",
  "activeInGlobalResources": "이 팩은 전역 리소스에서 사용 중입니다"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "기술 정보",
  "gameMode": "게임 모드",
  "difficulty": "난이도",
  "requireResourcePacks": "리소스 팩 필수",
  "spawnX": "스폰 X",
  "spawnY": "스폰 Y",
  "spawnZ": "스폰 Z",
  "cheatsEnabled": "치트 활성화",
  "worldSettings": "월드 설정",
  "gameRules": "게임 규칙",
  "cheats": "치트",
  "achievements": "업적",
  "generatorOld": "구형",
  "generatorInfinite": "무한",
  "generatorFlat": "평지",
  "generatorUnknown": "알 수 없음",
  "experimentsCount": "{{count}}개 활성화됨",
  "experimentsNone": "없음",
  "activePacks": "활성 팩 ({{count}})",
  "managePacks": "이 월드의 팩 추가 또는 제거",
  "noActivePacks": "활성 팩 없음",
  "rpCount_other": "🎨 리소스 {{count}}",
  "bpCount_other": "⚙️ 동작 {{count}}",
  "achievementsDisabled": "업적 비활성화됨",
  "achievementsEnabled": "업적 활성화됨",
  "basic": "기본",
  "worldName": "월드 이름",
  "myWorldOptional": "나의 월드 (선택 사항)",
  "myWorldDefault": "나의 월드",
  "seed": "시드",
  "random": "무작위",
  "worldType": "월드 유형",
  "gameplay": "게임플레이",
  "options": "옵션",
  "enableCheats": "치트 활성화",
  "showCoordinates": "좌표 표시",
  "startWithMap": "지도를 가지고 시작",
  "bonusChest": "보너스 상자"
} satisfies TranslationTree;

export const modal = {
  "leaveUnsavedBody": "프로필 변경 사항이 아직 저장되지 않았습니다. 이 페이지를 떠나고 변경 사항을 버릴까요?",
  "leaveWithoutSaving": "저장하지 않고 나가기",
  "stayOnPage": "이 페이지에 머무르기",
  "exitConfirmTitle": "백업 또는 복원 진행 중",
  "exitConfirmBody": "클라우드 백업 또는 복원 작업이 진행 중입니다. 지금 종료하면 파일 작업이 중단되어 데이터가 불완전하거나 손상될 수 있습니다. 정말 종료할까요?",
  "exitCancel": "계속 실행",
  "exitForce": "그래도 종료",
  "restoreCloudBackupsTitle": "이 기기에서 클라우드 백업 복원",
  "restoreCloudBackupsBody1": "<strong>{{provider}}</strong>에 대한 기존 백업 설정을 찾았습니다.",
  "restoreCloudBackupsBody2": "계속하려면 {{provider}}을(를) 연결하세요. 그다음 복구 센터를 엽니다...",
  "remindMeLater": "나중에 알림",
  "noNever": "다시 묻지 않기",
  "openingSignIn": "{{provider}} 로그인을 여는 중...",
  "restoreFrom": "{{provider}}에서 복원",
  "areYouSure": "계속하시겠어요?",
  "changeDirectoryWarning": "게임 폴더를 바꾸면 Tessaline이 표시하고 관리하는 팩과 월드가 바뀝니다. 계속할까요?",
  "removeDirectoryWarning": "{{path}} 검사를 멈출까요? 폴더 안의 내용은 삭제되지 않습니다.",
  "removeAddonTitle": "애드온 제거",
  "dismissCloudAddonTitle": "클라우드 애드온 숨기기",
  "removeAddonBody": "\"{{name}}\"을(를) 제거할까요? 팩 파일은 휴지통으로 이동합니다.",
  "dismissCloudAddonBody": "\"{{name}}\"을(를) 숨길까요? 클라우드에서 메타데이터 카드가 제거되며 로컬 파일에는 영향이 없습니다.",
  "dismissBothCloudBody": "\"{{name}}\"을(를) 클라우드에서 숨기고 로컬 팩을 제거할까요? 클라우드에서 메타데이터 카드가 제거되고 팩 파일은 휴지통으로 이동합니다.",
  "removeDismissMixedBody": "선택한 항목을 제거하거나 숨길까요? 로컬 파일은 휴지통으로 이동하고 클라우드 메타데이터는 제거됩니다.",
  "removeBothLocalBody": "\"{{name}}\"의 로컬 팩 두 개를 모두 제거할까요? 팩 파일은 휴지통으로 이동합니다.",
  "removeAddonsTitle_one": "애드온 {{count}}개 제거",
  "removeAddonsTitle_other": "애드온 {{count}}개 제거",
  "bulkRemoveBody_one": "애드온 {{count}}개를 제거할까요? 선택한 애드온 파일은 모두 휴지통으로 이동합니다.",
  "bulkRemoveBody_other": "애드온 {{count}}개를 제거할까요? 선택한 애드온 파일은 모두 휴지통으로 이동합니다.",
  "createNewWorld": "새 월드 만들기",
  "manageWorldPacksTitle": "월드 팩 관리",
  "removeWorld": "월드 제거",
  "removeWorldBody": "<strong>{{name}}</strong>을(를) 제거하시겠습니까? 월드 파일이 휴지통으로 이동됩니다.",
  "removeWorlds_other": "월드 {{count}}개 제거",
  "removeWorldsBody_other": "<strong>월드 {{count}}개</strong>를 제거하시겠습니까? 선택한 월드의 모든 파일이 휴지통으로 이동됩니다.",
  "deleteProfileTitle": "프로필 삭제",
  "deleteProfileBody": "{{name}}을(를) 삭제할까요? 이 작업은 되돌릴 수 없습니다.",
  "applyProfileTitle": "월드에 프로필 적용",
  "applyProfileBody": "{{name}}을(를) 월드에 적용합니다. 월드의 현재 리소스 팩과 행동 팩이 바뀝니다.",
  "applyProfileSummary": "리소스 팩 {{rpCount}}개와 행동 팩 {{bpCount}}개가 적용됩니다.",
  "missingPacksTitle": "일부 팩이 설치되어 있지 않습니다",
  "missingPacksBody": "{{name}}에 이 PC에 설치되지 않은 팩이 있습니다. 계속하면 설치된 팩만 월드에 적용됩니다.",
  "addPacksTitle": "프로필에 팩 추가",
  "disconnectProvider": "{{provider}} 연결 해제",
  "disconnectProviderDesc": "로그인한 모든 기기에서 {{provider}} 연결을 해제할까요? 아래에서 삭제를 선택하지 않으면 클라우드 백업은 유지됩니다.",
  "switchProvider": "{{provider}}(으)로 전환",
  "switchProviderConfirm": "제공업체 전환",
  "switchProviderDesc": "{{oldProvider}}에서 {{newProvider}}(으)로 전환하면 {{oldProvider}} 연결이 해제되고 백업이 {{newProvider}}에서 새로 시작됩니다. 아래에서 삭제하지 않는 한 기존 {{oldProvider}} 백업은 그대로 남습니다. 이 변경은 로그인한 모든 기기의 연결에 적용됩니다.",
  "switchProviderDeleteRemote": "{{provider}}에 있는 Tessaline 백업도 삭제"
} satisfies TranslationTree;

export const bulk = {
  "selected": "{{count}}개 선택됨",
  "noneSelected": "선택 없음",
  "exportSelected": "선택한 월드를 폴더로 내보내기",
  "deleteSelected": "선택한 월드 삭제"
} satisfies TranslationTree;

export const sort = {
  "date": "날짜",
  "size": "크기",
  "name": "이름",
  "newestFirst": "최신순",
  "oldestFirst": "오래된순",
  "largestFirst": "큰 순서",
  "smallestFirst": "작은 순서",
  "aToZ": "A → Z",
  "zToA": "Z → A",
  "prefix": "정렬: ",
  "newest": "최신순",
  "oldest": "오래된순",
  "largest": "큰 순서",
  "smallest": "작은 순서"
} satisfies TranslationTree;

export const gameMode = {
  "survival": "서바이벌",
  "creative": "크리에이티브",
  "adventure": "모험",
  "spectator": "관전자",
  "hardcore": "하드코어"
} satisfies TranslationTree;

export const difficulty = {
  "peaceful": "평화로움",
  "easy": "쉬움",
  "normal": "보통",
  "hard": "어려움"
} satisfies TranslationTree;

export const gameRules = {
  "groupGeneral": "일반 월드 설정",
  "groupSpawn": "월드 스폰 위치",
  "groupPlayer": "플레이어 및 게임플레이",
  "groupCombat": "전투 및 피해",
  "groupEnvironment": "월드 및 환경 메커니즘",
  "groupCheatsMaster": "마스터 제어",
  "groupCycles": "환경 및 주기",
  "groupCommands": "게임플레이 및 명령어",
  "groupAdvanced": "고급 매개변수",
  "showCoordinates": "좌표 표시",
  "immediateRespawn": "즉시 리스폰",
  "pvp": "아군 사격",
  "fallDamage": "낙하 피해",
  "fireDamage": "화염 피해",
  "drowningDamage": "익사 피해",
  "fireSpreads": "불 번짐",
  "tntExplodes": "TNT 폭발",
  "mobLoot": "몹 전리품",
  "naturalRegeneration": "자연 회복",
  "tileDrops": "블록 드롭",
  "respawnBlocksExplode": "리스폰 블록 폭발",
  "daylightCycle": "낮과 밤 주기",
  "weatherCycle": "날씨 주기",
  "mobSpawning": "몹 스폰",
  "mobGriefing": "몹 파괴",
  "entityDrops": "엔티티 드롭",
  "keepInventory": "인벤토리 유지",
  "commandBlocks": "명령 블록",
  "educationFeatures": "Minecraft Education 기능",
  "randomTickSpeed": "무작위 틱 속도",
  "max4096": "최대 4096"
} satisfies TranslationTree;

export const warning = {
  "achievementsDisabled": "업적이 비활성화됩니다",
  "achievementsDisabledCreative": "크리에이티브 모드로 전환하면 이 월드의 업적이 영구적으로 비활성화됩니다.",
  "achievementsDisabledCheats": "치트를 활성화하면 이 월드의 업적이 영구적으로 비활성화됩니다."
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "월드 이름은 50자를 넘을 수 없습니다.",
  "worldNameChars": "월드 이름에 사용할 수 없는 문자가 있습니다.",
  "profileNameRequired": "프로필 이름을 입력하세요"
} satisfies TranslationTree;

export const status = {
  "unsaved": "저장 안 됨",
  "unsavedParen": "(저장 안 됨)",
  "installed": "설치됨",
  "missing": "없음",
  "verified": "인증됨",
  "notVerified": "미인증: 받은편지함에서 인증 이메일을 확인하세요.",
  "unsavedChanges": "저장하지 않은 변경 사항이 있습니다"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "프로필 아이콘",
  "profileName": "프로필 이름",
  "description": "설명",
  "optional": "(선택 사항)",
  "packs": "팩",
  "displayName": "표시 이름",
  "username": "사용자 이름",
  "email": "이메일",
  "password": "비밀번호",
  "emailOrUsername": "이메일 또는 사용자 이름",
  "emailAddress": "이메일 주소",
  "verificationCode": "인증 코드",
  "newPassword": "새 비밀번호",
  "currentPassword": "현재 비밀번호",
  "emailVerificationCode": "이메일 인증 코드",
  "privateProfile": "비공개 프로필",
  "privateProfileDesc": "프로필 정보는 나만 볼 수 있습니다"
} satisfies TranslationTree;

export const packType = {
  "resource": "리소스",
  "behavior": "동작",
  "other": "기타",
  "dev": "개발",
  "addonRpBp": "애드온 · RP + BP",
  "addonDev": "애드온 · RP + BP · 개발"
} satisfies TranslationTree;

export const pack = {
  "resourcePackVersion": "리소스 팩 · v{{version}}",
  "behaviorPackVersion": "행동 팩 · v{{version}}"
} satisfies TranslationTree;

export const profile = {
  "packCount_other": "팩 {{count}}개",
  "packCounts": "리소스 {{resource}} · 행동 {{behavior}}"
} satisfies TranslationTree;

export const dangerZone = {
  "deleteProfileDesc": "이 프로필을 영구히 삭제합니다. 설치된 팩과 월드에는 영향이 없습니다."
} satisfies TranslationTree;

export const packPicker = {
  "selectionCount": "{{checked}}개 선택됨 · {{shown}}개 표시됨"
} satisfies TranslationTree;

export const units = {
  "bytes": " B",
  "kilobytes": " KB",
  "megabytes": " MB",
  "gigabytes": " GB"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "리소스 또는 행동 팩의 클라우드 메타데이터만 숨길 수 있습니다.",
  "authNotConfigured": "로그인이 구성되지 않음",
  "authConfigDesc": ".env 파일에 MAIN_VITE_SUPABASE_URL 및 MAIN_VITE_SUPABASE_PUBLISHABLE_KEY를 설정하세요.",
  "allFieldsRequired": "모든 항목을 입력해야 합니다.",
  "emailPasswordRequired": "이메일과 비밀번호를 입력해야 합니다.",
  "enterEmailAddress": "이메일 주소를 입력하세요",
  "fillRequiredFields": "필수 항목을 모두 입력하세요.",
  "noAccountEmail": "이 계정에 연결된 이메일 주소가 없습니다.",
  "verificationCodeRequired": "인증 코드를 입력해야 합니다.",
  "currentPasswordRequired": "현재 비밀번호를 입력해야 합니다.",
  "newPasswordRequired": "새 비밀번호를 입력해야 합니다.",
  "usernameRequired": "사용자 이름을 입력해야 합니다.",
  "usernameSpaces": "사용자 이름에는 공백을 넣을 수 없습니다.",
  "usernameLength": "사용자 이름은 {{min}}~{{max}}자여야 합니다.",
  "usernameChars": "사용자 이름에는 영문자, 숫자, 밑줄, 하이픈만 쓸 수 있습니다.",
  "displayNameRequired": "표시 이름을 입력해야 합니다.",
  "displayNameLength": "표시 이름은 {{min}}~{{max}}자여야 합니다.",
  "emailRequired": "이메일을 입력해야 합니다.",
  "invalidEmail": "올바른 이메일 주소를 입력하세요.",
  "passwordLength": "비밀번호는 {{min}}자 이상이어야 합니다.",
  "passwordLetter": "비밀번호에 영문자가 하나 이상 있어야 합니다.",
  "passwordNumber": "비밀번호에 숫자가 하나 이상 있어야 합니다.",
  "identifierRequired": "이메일 또는 사용자 이름을 입력해야 합니다.",
  "signInForBackupProvider": "백업 제공업체를 연결하기 전에 클라우드 계정에 로그인하세요.",
  "service": {
    "noAnswerInTime": "서비스가 제시간에 응답하지 않았습니다.",
    "accountUnreachable": "Tessaline이 계정 서비스에 연결하지 못했습니다. 연결을 확인한 뒤 다시 시도하세요.",
    "cloudUnreachable": "Tessaline이 클라우드 서비스에 연결하지 못했습니다. 연결을 확인한 뒤 다시 시도하세요.",
    "updateUnreachable": "Tessaline이 업데이트 서비스에 연결하지 못했습니다. 연결을 확인한 뒤 다시 시도하세요.",
    "accountHttpError": "계정 서비스가 오류로 응답했습니다(HTTP {{status}}). 나중에 다시 시도하세요.",
    "cloudHttpError": "클라우드 서비스가 오류로 응답했습니다(HTTP {{status}}). 나중에 다시 시도하세요.",
    "accountUnreadable": "계정 서비스가 Tessaline이 읽을 수 없는 응답을 보냈습니다. 나중에 다시 시도하세요.",
    "cloudUnreadable": "클라우드 서비스가 Tessaline이 읽을 수 없는 응답을 보냈습니다. 나중에 다시 시도하세요.",
    "providerUnreadable": "{{provider}}에서 Tessaline이 읽을 수 없는 응답을 보냈습니다. 나중에 다시 시도하세요.",
    "providerUnreachable": "Tessaline이 {{provider}}에 연결하지 못했습니다. 연결을 확인하세요.",
    "providerTimeout": "{{provider}}이(가) 제시간에 응답하지 않았습니다. 연결을 확인한 뒤 다시 시도하세요.",
    "storageUnreachable": "Tessaline이 클라우드 저장소에 연결하지 못했습니다. 연결을 확인하세요.",
    "storageTimeout": "클라우드 저장소가 제시간에 응답하지 않았습니다. 연결을 확인한 뒤 다시 시도하세요.",
    "cloudServiceUnreachable": "Tessaline이 클라우드 서비스에 연결하지 못했습니다. 연결을 확인하세요.",
    "cloudServiceTimeout": "클라우드 서비스가 제시간에 응답하지 않았습니다. 연결을 확인한 뒤 다시 시도하세요."
  }
} satisfies TranslationTree;

export const toggle = {
  "devPacks": "개발 팩"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const profileIcon = {
  "description": "이 프로필만의 아이콘이 만들어집니다.",
  "regenerate": "다시 만들기"
} satisfies TranslationTree;

export const skins = {
  "title": "스킨",
  "tabs": {
    "viewer": "뷰어",
    "editor": "편집기"
  },
  "toast": {
    "failedLoad": "스킨 라이브러리를 불러오지 못했습니다: {{error}}"
  },
  "viewer": {
    "library": "스킨 라이브러리",
    "refresh": "라이브러리 새로 고침",
    "searchPlaceholder": "스킨 검색...",
    "clearSearch": "검색 지우기",
    "skinCount_one": "스킨 {{count}}개",
    "skinCount_other": "스킨 {{count}}개",
    "devBadge": "개발",
    "noSkins": "스킨을 찾을 수 없습니다",
    "noSkinsDesc": "스킨 팩을 설치해 시작하세요",
    "noActiveSkin": "선택한 스킨이 없습니다",
    "customSkins": "사용자 스킨",
    "edit": "스킨 편집",
    "animations": "애니메이션",
    "animationIdle": "대기",
    "animationWalk": "걷기",
    "animationRun": "달리기",
    "animationWave": "손 흔들기",
    "modelSteve": "스티브",
    "modelAlex": "알렉스",
    "modelClassicShort": "클래식",
    "modelSlimShort": "슬림",
    "resetZoom": "확대/축소 초기화",
    "bgDark": "어둡게",
    "bgLight": "밝게",
    "bgTransparent": "투명",
    "previewUnavailable": "3D 미리 보기를 사용할 수 없습니다",
    "webglNotSupported": "이 브라우저는 WebGL을 지원하지 않습니다",
    "failedLoad": "스킨을 불러오지 못했습니다"
  },
  "editor": {
    "autosaveRecovered": "저장하지 않은 스킨 편집 내용을 복구했습니다",
    "save": "저장",
    "saveShortcut": "Ctrl+S",
    "saved": "스킨을 저장했습니다",
    "saveError": "스킨을 저장하지 못했습니다",
    "skinCreated": "새 스킨을 만들었습니다",
    "importError": "스킨을 가져오지 못했습니다",
    "invalidFormat": "잘못된 스킨 형식입니다. 64x64 또는 64x32 PNG가 필요합니다.",
    "copySuffix": "사본",
    "undo": "실행 취소",
    "redo": "다시 실행",
    "grid": "격자 표시",
    "brushSizeValue": "브러시: {{size}}px",
    "checkerboardTheme": "바둑판 테마",
    "checkerboardLight": "밝게",
    "checkerboardDark": "어둡게",
    "unsavedChanges": "저장하지 않은 변경 사항이 있습니다",
    "unsavedChangesDesc": "나가기 전에 변경 사항을 저장할까요?",
    "saveChanges": "변경 사항 저장",
    "discardChanges": "변경 사항 버리기",
    "tools": {
      "pencil": "연필",
      "eraser": "지우개",
      "fill": "채우기",
      "picker": "스포이트",
      "pencilShortcut": "P",
      "eraserShortcut": "E",
      "fillShortcut": "G",
      "pickerShortcut": "I"
    },
    "colors": {
      "recent": "최근 색상"
    },
    "bodyParts": {
      "previewTitle": "3D 부위",
      "showAll": "모두 표시",
      "hidePart": "{{part}} 숨기기",
      "showPart": "{{part}} 표시",
      "head": "머리",
      "body": "몸통",
      "rightArm": "오른팔",
      "leftArm": "왼팔",
      "rightLeg": "오른다리",
      "leftLeg": "왼다리"
    },
    "region": {
      "face": {
        "top": "위",
        "bottom": "아래",
        "right": "오른쪽 면",
        "left": "왼쪽 면",
        "front": "앞",
        "back": "뒤"
      },
      "layer": {
        "base": "기본 레이어",
        "outer": "바깥 레이어"
      },
      "unused": "사용하지 않는 영역 (게임에 표시되지 않음)"
    },
    "paintLayer": {
      "label": "칠할 레이어",
      "auto": "자동",
      "base": "기본",
      "outer": "바깥",
      "autoHint": "커서 아래의 레이어를 칠하고 한 번의 획 동안 그 레이어에 머뭅니다",
      "baseHint": "기본 레이어만 칠합니다. 아래가 보이도록 바깥 레이어를 흐리게 표시합니다",
      "outerHint": "바깥 레이어만 칠합니다. 빈 부분도 포함됩니다"
    },
    "view": {
      "view2d": "2D 레이아웃",
      "view3d": "3D 레이아웃",
      "zoomIn": "확대",
      "zoomOut": "축소",
      "resetView": "보기 초기화"
    },
    "templates": {
      "title": "템플릿",
      "blank": "빈 캔버스",
      "steve": "스티브",
      "alex": "알렉스"
    },
    "landing": {
      "title": "스킨 편집기",
      "subtitle": "Minecraft 스킨을 만들고 가져오고 편집하세요",
      "newSkin": "새 스킨",
      "newSkinDesc": "빈 캔버스나 템플릿으로 시작합니다",
      "openLibrary": "라이브러리에서 열기",
      "openLibraryDesc": "라이브러리에 있는 스킨을 편집합니다",
      "importFile": "파일에서 가져오기",
      "importFileDesc": "PNG 파일을 새 스킨으로 가져옵니다",
      "recent": "최근 항목 열기",
      "noRecent": "최근 스킨이 없습니다. 스킨을 만들거나 가져와 시작하세요.",
      "justNow": "방금",
      "minutesAgo_one": "{{count}}분 전",
      "minutesAgo_other": "{{count}}분 전",
      "hoursAgo_one": "{{count}}시간 전",
      "hoursAgo_other": "{{count}}시간 전",
      "daysAgo_one": "{{count}}일 전",
      "daysAgo_other": "{{count}}일 전",
      "searchPlaceholder": "스킨 검색...",
      "noSkinsInLibrary": "스킨을 찾을 수 없습니다"
    },
    "newDialog": {
      "title": "새 스킨",
      "nameLabel": "스킨 이름",
      "namePlaceholder": "새 스킨",
      "create": "만들기",
      "blankDesc": "투명한 캔버스로 시작합니다",
      "steveDesc": "원래 스티브 템플릿을 사용합니다",
      "alexDesc": "원래 알렉스 템플릿을 사용합니다"
    },
    "saveAsDialog": {
      "title": "다른 이름으로 저장",
      "nameLabel": "새 스킨 이름",
      "namePlaceholder": "스킨 사본",
      "save": "저장"
    },
    "fileMenu": {
      "label": "파일",
      "newSkin": "새 스킨",
      "openLibrary": "라이브러리에서 열기",
      "importFile": "파일에서 가져오기",
      "openRecent": "최근 항목 열기",
      "save": "저장",
      "saveAs": "다른 이름으로 저장",
      "saveAsPng": "PNG로 저장",
      "close": "닫기"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "백업 중 {{percent}}%",
  "byosRestoring": "복원 중 {{percent}}%",
  "byosWorking": "백업 중…"
} satisfies TranslationTree;

export const install = {
  "title": "설치",
  "subtitle": "애드온 팩, 월드, 스킨 설치",
  "installing": "설치 중...",
  "installingDesc": "각 원본을 검사하고 유효한 콘텐츠만 설치합니다",
  "browseFiles": "파일 찾아보기",
  "browseFolders": "폴더 찾아보기",
  "dragDropTitle": "애드온 파일이나 폴더를 끌어다 놓으세요",
  "dropFilesHere": "여기에 파일이나 폴더를 놓으세요!",
  "clickToBrowse": "또는 아래에서 파일이나 폴더 선택",
  "folderFormat": "폴더",
  "installedCount_other": "{{count}}개 대상 설치됨",
  "filesNeedingAttention_other": "확인이 필요한 파일 {{count}}개",
  "installationFailed": "설치에 실패했습니다.",
  "processLog": "처리 기록",
  "detailsShow": "자세히",
  "detailsHide": "자세히 숨기기",
  "kind": {
    "pack": "팩",
    "bundle": "번들",
    "world": "월드",
    "java_shader": "Java Edition 셰이더 팩",
    "java_resource_pack": "Java Edition 리소스 팩",
    "unknown": "알 수 없음"
  },
  "action": {
    "installed": "설치됨",
    "updated": "업데이트됨",
    "downgraded": "다운그레이드됨",
    "reinstalled": "다시 설치됨"
  },
  "status": {
    "skipped": "건너뜀",
    "installed": "설치됨",
    "partial": "일부만",
    "failed": "실패"
  },
  "dependency": {
    "missingNamed": "{{pack}}에는 설치되지 않은 동반 팩이 필요합니다(ID: {{uuid}}). 같은 다운로드 페이지에서 받아 설치하세요.",
    "missing": "팩을 설치했지만 필요한 동반 팩을 하나 이상 찾지 못했습니다. 다운로드 페이지를 확인하고 필요한 동반 팩을 모두 설치하세요.",
    "missingBundle": "사용 가능한 팩을 설치했습니다. 이 번들은 포함되지 않은 추가 동반 팩을 참조하지만 애드온은 정상적으로 작동할 수도 있습니다. 문제가 있으면 원래 다운로드 페이지를 확인하거나 제작자에게 문의하세요."
  },
  "issue": {
    "noContent": "Minecraft: Bedrock Edition용 팩이나 월드를 찾을 수 없습니다. Bedrock Edition 버전을 다운로드했는지 확인하세요.",
    "copyFailed": "파일을 게임 폴더에 복사하지 못했습니다. 디스크 여유 공간을 확인한 다음 다시 설치하세요.",
    "trashFailed": "설치했지만 다운로드한 파일을 휴지통으로 옮기지 못했습니다. 더 이상 필요 없으면 직접 삭제하세요.",
    "damaged": "파일이 손상되었거나 불완전합니다. 다시 다운로드하세요.",
    "fileNotFound": "파일이 더 이상 없습니다. 이동되었거나 삭제되었습니다. 현재 위치에서 다시 선택하세요.",
    "unsupportedType": "이 종류의 파일은 설치할 수 없습니다. .mcpack, .mcaddon, .mcworld, .mctemplate, .zip 파일이나 폴더를 선택하세요.",
    "unsafePaths": "이 파일은 자기 폴더 밖에 쓰려고 해서 설치하지 않았습니다. 신뢰할 수 있는 곳에서 받으세요.",
    "unsafeSourceFolder": "이 폴더는 게임 데이터 폴더 안에 있습니다. 대신 다운로드한 파일이나 폴더를 선택하세요.",
    "tooLarge": "파일이 너무 크거나 들어 있는 파일이 너무 많아 안전하게 설치할 수 없습니다.",
    "duplicate": "같은 팩이 이번 설치에 두 번 들어 있습니다. 하나만 설치했습니다.",
    "javaShader": "Minecraft Java Edition용 셰이더 팩입니다. Bedrock Edition에서는 사용할 수 없습니다."
  },
  "javaResourcePack": "Minecraft Java Edition 리소스 팩으로 보입니다. Bedrock Edition에서는 Java 리소스 팩을 설치할 수 없습니다.",
  "report": {
    "button": "문제 신고",
    "tooltip": "수정할 수 있도록 이 애드온의 매니페스트와 오류를 개발자에게 보냅니다. 파일 경로나 개인 정보는 포함되지 않습니다.",
    "sending": "보내는 중…",
    "sentShort": "신고됨",
    "sent": "감사합니다! 신고가 전송되었습니다.",
    "failed": "신고를 보낼 수 없습니다."
  },
  "section": {
    "installedItems": "설치된 항목",
    "repairsApplied": "적용된 복구",
    "needsAttention": "확인 필요"
  },
  "repairs": {
    "extractedPacks_other": "이 파일에서 팩 {{count}}개를 추출했습니다"
  },
  "icon": {
    "missing": "이 팩에는 아이콘이 없습니다",
    "suggest": "아이콘을 만들어 두었습니다. 추가하면 Minecraft에서 사용할 수 있습니다.",
    "regenerate": "다시 만들기",
    "save": "아이콘 추가",
    "saving": "추가 중...",
    "saved": "팩에 아이콘을 추가했습니다.",
    "saveFailed": "아이콘을 추가할 수 없습니다: {{error}}"
  },
  "downgrade": {
    "kept": "설치된 최신 버전 {{installed}}을(를) 유지했습니다. 버전 {{incoming}}은(는) 설치하지 않았습니다.",
    "keptUnknown": "설치된 최신 버전을 유지했습니다. 이전 버전은 설치하지 않았습니다.",
    "title": "이전 버전을 설치할까요?",
    "body": "선택한 파일 중 하나 이상이 이미 설치된 것보다 오래된 버전입니다.",
    "confirm": "그래도 이전 버전을 설치할까요?",
    "button": "이전 버전 설치",
    "cancelled": "이전 버전 애드온 설치를 취소했습니다."
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "커뮤니티 창작물을 찾아보고 다운로드하세요",
  "searchPlaceholder": "프로젝트 검색...",
  "sortLabel": "프로젝트 정렬",
  "categoryLabel": "프로젝트 카테고리",
  "sort": {
    "updated": "최근 업데이트",
    "newest": "최신순",
    "popular": "인기순",
    "random": "무작위"
  },
  "filters": {
    "all": "모든 프로젝트",
    "addon": "애드온",
    "texture": "텍스처 팩",
    "world": "월드 / 템플릿",
    "script": "스크립트 / 유틸리티",
    "skin": "스킨 팩"
  },
  "category": {
    "addon": "애드온",
    "texture": "텍스처 팩",
    "world": "월드/맵",
    "script": "스크립트",
    "skin": "스킨"
  },
  "by": "제작자:",
  "connectionError": "온라인 마켓플레이스에 연결하지 못했습니다.",
  "connectionErrorDesc": "마켓플레이스 서비스에 연결할 수 없습니다. 네트워크 연결을 확인한 뒤 다시 시도하세요.",
  "noProjects": "프로젝트를 찾을 수 없습니다",
  "noProjectsHint": "필터나 검색어를 바꿔 보세요.",
  "showingRange": "{{total}}개 중 {{first}}–{{last}}번째 프로젝트",
  "backToBrowse": "둘러보기로 돌아가기",
  "getPack": "팩 받기",
  "tabs": {
    "description": "설명",
    "gallery": "갤러리 및 미디어"
  },
  "noScreenshots": "스크린샷이 없습니다",
  "previousScreenshot": "이전 스크린샷",
  "nextScreenshot": "다음 스크린샷",
  "projectInfo": "프로젝트 정보",
  "version": "버전",
  "updated": "업데이트",
  "installs": "설치 수",
  "status": "상태",
  "verified": "인증됨",
  "getContent": "콘텐츠 받기",
  "downloadCurseforge": "CurseForge에서 다운로드",
  "downloadMcpedl": "MCPEDL에서 다운로드",
  "wiki": "위키 / 문서",
  "sourceCode": "소스 코드",
  "loading": "프로젝트를 불러오는 중...",
  "loadingDetails": "프로젝트 세부 정보를 불러오는 중...",
  "noDownloadLink": "이 프로젝트에는 다운로드할 CurseForge 페이지가 없습니다.",
  "noProjectsYet": "마켓플레이스에 아직 표시할 프로젝트가 없습니다."
} satisfies TranslationTree;

export const auth = {
  "createAccount": "계정 만들기",
  "welcomeBack": "다시 오신 것을 환영합니다",
  "signupSubtitle": "Tessaline에 가입하고 프로필과 설정을 동기화하세요.",
  "signinSubtitle": "로그인하여 프로필과 저장된 설정을 이용하세요.",
  "createAccountTab": "계정 만들기",
  "signInTab": "로그인",
  "signUpWithGoogle": "Google로 가입",
  "signUpWithXbox": "Xbox로 가입",
  "signInWithGoogle": "Google로 로그인",
  "signInWithXbox": "Xbox로 로그인",
  "googleSignInBrowserOpened": "Google 로그인을 위한 브라우저 창이 열렸습니다. 그곳에서 로그인을 마친 뒤 여기로 돌아오세요.",
  "googleSignInFailed": "Google 로그인을 시작하지 못했습니다.",
  "xboxSignInBrowserOpened": "Xbox 로그인을 위한 브라우저 창이 열렸습니다. 그곳에서 로그인을 마친 뒤 여기로 돌아오세요.",
  "xboxSignInFailed": "Xbox 로그인을 시작하지 못했습니다.",
  "or": "또는",
  "passwordHint": "영문자와 숫자를 하나 이상 포함해 8자 이상으로 만드세요.",
  "usernameHint": "3~24자: 영문자, 숫자, _, -",
  "checkingUsername": "사용자 이름을 쓸 수 있는지 확인하는 중...",
  "checkingError": "사용자 이름을 확인하지 못했습니다. 다시 시도하세요.",
  "usernameAvailable": "사용할 수 있는 사용자 이름입니다.",
  "usernameTaken": "이미 사용 중인 사용자 이름입니다.",
  "accountCreated": "계정이 만들어졌습니다",
  "verificationSent": "{{email}}(으)로 인증 이메일을 보냈습니다. 아래에 6자리 코드를 입력하거나 이메일의 링크를 클릭해 인증할 수 있습니다.",
  "verificationOptions": "아래 방법 중 하나로 계정을 인증하세요.",
  "verificationCodeLabel": "6자리 인증 코드",
  "verificationCodeHint": "인증 이메일에 있는 코드를 입력하세요.",
  "invalidVerificationCode": "인증 코드는 정확히 6자리 숫자여야 합니다.",
  "noPendingVerification": "대기 중인 인증 이메일이 없습니다. 계정을 다시 만드세요.",
  "enterVerificationCode": "이메일로 받은 6자리 인증 코드를 입력하세요.",
  "preferEmailLink": "이메일 링크가 편하신가요? 받은편지함에서 링크를 클릭한 뒤 여기에서 계속하세요.",
  "checkEmailTitle": "이메일을 확인하세요",
  "checkEmailLinkSent": "{{email}}(으)로 인증 링크를 보냈습니다. 링크를 연 뒤 여기로 돌아와 로그인을 마치세요.",
  "checkEmailLinkSentNoAddress": "이메일로 인증 링크를 보냈습니다. 링크를 연 뒤 여기로 돌아와 로그인을 마치세요.",
  "checkEmailAutoHint": "이 창으로 돌아오면 Tessaline이 다시 확인합니다. 이메일이 보이지 않나요? 스팸함을 확인하세요.",
  "forgotPassword": "비밀번호를 잊으셨나요?",
  "forgotDesc": "이메일을 입력하면 비밀번호 재설정 링크를 보내 드립니다.",
  "resetLinkSent": "{{email}}을(를) 쓰는 계정이 있다면 새 비밀번호를 정할 수 있는 링크를 보냈습니다. 링크를 열어 새 비밀번호를 설정한 뒤 여기에서 로그인하세요.",
  "forgotCodeDesc": "인증 코드를 이메일로 보냈습니다. 새 비밀번호와 함께 아래에 입력하세요.",
  "usernameEditHint": "사용자 이름을 바꾸려면 편집을 클릭하세요.",
  "usernameUnchanged": "사용자 이름이 바뀌지 않았습니다.",
  "passwordMustBeDifferent": "새 비밀번호는 현재 비밀번호와 달라야 합니다.",
  "checkInbox": "받은편지함에서 재인증 코드를 확인하세요.",
  "verifyEmailBanner": "모든 기능을 사용하려면 이메일 주소를 인증하세요.",
  "googleConnectedAs": "{{email}}(으)로 연결됨",
  "googleConnected": "Google 계정 연결됨",
  "googleNotConnected": "연결되지 않음",
  "connectGoogle": "Google 연결",
  "googleConnectBrowserOpened": "Google 연결을 위한 브라우저 창이 열렸습니다. 그곳에서 과정을 마친 뒤 여기로 돌아오세요.",
  "googleConnectFailed": "Google 계정 연결을 시작하지 못했습니다.",
  "xboxConnectedAs": "{{email}}(으)로 연결됨",
  "xboxConnected": "Xbox 계정 연결됨",
  "xboxNotConnected": "연결되지 않음",
  "connectXbox": "Xbox 연결",
  "xboxConnectBrowserOpened": "Xbox 연결을 위한 브라우저 창이 열렸습니다. 그곳에서 과정을 마친 뒤 여기로 돌아오세요.",
  "xboxConnectFailed": "Xbox 계정 연결을 시작하지 못했습니다."
} satisfies TranslationTree;

export const avatar = {
  "formatHint": "PNG, JPG, JPEG, WEBP · 최대 2 MB · 512×512로 자르고 크기 조정",
  "uploadCustom": "사용자 지정 아바타 업로드",
  "customAvatarAlt": "사용자 지정 아바타",
  "custom": "사용자 지정",
  "avatarAlt": "아바타"
} satisfies TranslationTree;

export const section = {
  "profile": "프로필",
  "security": "보안",
  "avatar": "아바타",
  "avatarDesc": "기본 제공 아바타를 쓰거나 직접 프로필 이미지를 업로드하세요",
  "identity": "신원 정보",
  "privacy": "개인 정보",
  "changePassword": "비밀번호 변경",
  "changePasswordDesc": "현재 비밀번호를 입력하고 새 비밀번호를 정한 뒤 이메일 코드로 인증하세요",
  "accountEmail": "계정 이메일",
  "accountEmailDesc": "이 계정에 연결된 이메일 주소",
  "googleAccount": "Google 계정",
  "googleAccountDesc": "Google 계정을 연결해 더 빠르게 로그인하세요",
  "xboxAccount": "Xbox 계정",
  "xboxAccountDesc": "Xbox 계정을 연결해 더 빠르게 로그인하세요"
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
