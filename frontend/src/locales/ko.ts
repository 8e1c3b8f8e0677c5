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
        "keepAppOpen": "잠시 앱을 열어 두세요."
      }
    }
  },
  "language": {
    "fallbackMessage": "번역 파일을 찾을 수 없어 영어를 사용합니다",
    "failedChange": "언어를 변경하지 못했습니다"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "불러오는 중...",
  "cancel": "취소",
  "selectAll": "모두 선택",
  "deselectAll": "모두 선택 해제"
} satisfies TranslationTree;

export const button = {
  "export": "내보내기",
  "delete": "삭제"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "알림 닫기"
} satisfies TranslationTree;

export const time = {
  "justNow": "방금",
  "minutesAgo": "{{count}}분 전",
  "hoursAgo": "{{count}}시간 전",
  "daysAgo": "{{count}}일 전"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "최소화",
  "maximize": "최대화",
  "close": "닫기"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "{{page}} 페이지는 아직 준비 중입니다",
  "notBuiltDesc": "Tessaline의 이 부분은 아직 만드는 중입니다. 이후 버전에서 여기에 표시됩니다.",
  "account": "계정",
  "loadFailed": "이 페이지를 불러올 수 없습니다"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "백업 또는 복원 진행 중",
  "exitConfirmBody": "클라우드 백업 또는 복원 작업이 진행 중입니다. 지금 종료하면 파일 작업이 중단되어 데이터가 불완전하거나 손상될 수 있습니다. 정말 종료할까요?",
  "exitCancel": "계속 실행",
  "exitForce": "그래도 종료"
} satisfies TranslationTree;

export const bulk = {
  "selected": "{{count}}개 선택됨",
  "noneSelected": "선택 없음"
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
  "byosBackingUp": "백업 중 {{percent}}%",
  "byosRestoring": "복원 중 {{percent}}%",
  "byosWorking": "백업 중…"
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
