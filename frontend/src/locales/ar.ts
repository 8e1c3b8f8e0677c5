// ar texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "إدارة حزم Minecraft: Bedrock Edition وعوالمها وسكناتها"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "لوحة التحكم",
  "addons": "الإضافات",
  "worlds": "العوالم",
  "profiles": "الملفات الشخصية",
  "install": "تثبيت",
  "settings": "الإعدادات",
  "skins": "السكنات",
  "marketplace": "المتجر"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "تشغيل",
  "launching": "جارٍ التشغيل...",
  "running": "قيد التشغيل",
  "notInstalled": "غير مثبّت",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "المكتبة",
  "signIn": "تسجيل الدخول",
  "signInSubtitle": "سجّل الدخول إلى حسابك",
  "marketplaceSubtitle": "استكشف إضافات المجتمع",
  "backupNeedsAttention": "النسخ الاحتياطي السحابي يحتاج إلى انتباه"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google Drive",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "يُرجى إبقاء التطبيق مفتوحًا لحظة."
      }
    }
  },
  "language": {
    "fallbackMessage": "لم يُعثر على ملف الترجمة، تُستخدم الإنجليزية بديلًا",
    "failedChange": "تعذّر تغيير اللغة"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "جارٍ التحميل...",
  "cancel": "إلغاء",
  "selectAll": "تحديد الكل",
  "deselectAll": "إلغاء تحديد الكل"
} satisfies TranslationTree;

export const button = {
  "export": "تصدير",
  "delete": "حذف"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "إغلاق الإشعار"
} satisfies TranslationTree;

export const time = {
  "justNow": "الآن",
  "minutesAgo": "منذ {{count}} د",
  "hoursAgo": "منذ {{count}} س",
  "daysAgo": "منذ {{count}} ي"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "تصغير",
  "maximize": "تكبير",
  "close": "إغلاق"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "صفحة {{page}} غير جاهزة بعد",
  "notBuiltDesc": "هذا الجزء من Tessaline لا يزال قيد الإنشاء، وسيظهر هنا في إصدار لاحق.",
  "account": "الحساب",
  "loadFailed": "تعذّر تحميل هذه الصفحة"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "نسخ احتياطي أو استعادة قيد التنفيذ",
  "exitConfirmBody": "تجري الآن عملية نسخ احتياطي أو استعادة سحابية. قد يؤدي الخروج الآن إلى مقاطعة عمليات الملفات وترك بيانات ناقصة أو تالفة. هل تريد الخروج فعلًا؟",
  "exitCancel": "متابعة التشغيل",
  "exitForce": "الخروج على أي حال"
} satisfies TranslationTree;

export const bulk = {
  "selected": "المحدد: {{count}}",
  "noneSelected": "لا شيء محدد"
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
  "byosBackingUp": "جارٍ النسخ الاحتياطي {{percent}}%",
  "byosRestoring": "جارٍ الاستعادة {{percent}}%",
  "byosWorking": "جارٍ النسخ الاحتياطي…"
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
