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
      },
      "title": "النسخ الاحتياطي السحابي",
      "description": "انسخ عوالمك وحزمك وسكناتك احتياطيًا إلى مساحة التخزين السحابية الخاصة بك.",
      "unavailableTitle": "النسخ الاحتياطي السحابي غير متاح",
      "lastBackup": "آخر نسخة احتياطية: {{date}}",
      "health": {
        "running": {
          "title": "جارٍ النسخ الاحتياطي إلى {{provider}}",
          "desc": "يجري نسخ احتياطي الآن. يُرجى إبقاء التطبيق مفتوحًا حتى ينتهي."
        },
        "reconnect": {
          "title": "أعد ربط {{provider}} لمتابعة النسخ الاحتياطي",
          "desc": "انتهت صلاحية الوصول إلى مساحة {{provider}}. أعد ربطها لاستئناف النسخ الاحتياطي."
        },
        "notConnected": {
          "title": "لا توجد مساحة تخزين سحابية مرتبطة",
          "desc": "اربط {{provider}} لبدء النسخ الاحتياطي لمحتواك."
        },
        "off": {
          "title": "النسخ الاحتياطي متوقف",
          "desc": "لا يجري نسخ محتواك احتياطيًا. فعّل النسخ الاحتياطي لحمايته."
        },
        "quota": {
          "title": "مساحة {{provider}} ممتلئة",
          "desc": "حرّر مساحة أو انسخ عناصر أقل حتى يمكن حفظ النسخ الجديدة."
        },
        "restoreAvailable": {
          "title": "تم العثور على نسخ احتياطية في {{provider}}",
          "desc": "لا يوجد محتوى على هذا الجهاز بعد. يمكنك استعادته من نسخك السحابية."
        },
        "failing": {
          "title": "لم تكتمل آخر نسخة احتياطية",
          "desc": "ستُعاد المحاولة تلقائيًا. تحقّق من الاتصال ومن المساحة الحرة في التخزين."
        },
        "firstBackup": {
          "title": "جاهز لأول نسخة احتياطية",
          "desc": "تعمل أول نسخة احتياطية حسب الجدول، أو ابدأها الآن."
        },
        "stale": {
          "title": "آخر نسخة احتياطية أصبحت قديمة",
          "desc": "لم تُنشأ أي نسخة احتياطية منذ مدة. أنشئ واحدة الآن لتبقى محميًا."
        },
        "protected": {
          "title": "محتواك محمي",
          "desc": "النسخ الاحتياطية في {{provider}} محدّثة."
        }
      }
    },
    "accountTitle": "الحساب",
    "accountDesc": "يُبقي حسابك الملفات الشخصية والإعدادات متطابقة على جميع أجهزتك.",
    "accountUnavailableTitle": "الحسابات غير متاحة",
    "signedInAs": "تم تسجيل الدخول باسم {{name}}",
    "notSignedIn": "لم يتم تسجيل الدخول",
    "manageAccount": "إدارة الحساب",
    "syncMetadataTitle": "المزامنة السحابية (البيانات الوصفية فقط)",
    "syncUnavailableTitle": "المزامنة السحابية غير متاحة",
    "sync": "المزامنة السحابية",
    "syncDesc": "مزامنة ملفات الإضافات والبيانات الوصفية للحزم تلقائيًا مع حسابك السحابي، وجلب أحدث البيانات عند بدء التطبيق.",
    "signInToEnable": "سجّل الدخول لتفعيل هذه الميزة.",
    "statusOnline": "حالة السحابة: متصلة",
    "statusDisabled": "حالة السحابة: معطّلة",
    "uploading_one": "جارٍ رفع تغيير واحد معلّق",
    "uploading_other": "جارٍ رفع {{count}} من التغييرات المعلّقة",
    "lastSynced": "آخر مزامنة: {{date}}",
    "syncProfiles": "مزامنة ملفات الإضافات",
    "syncProfilesDesc": "نسخ ملفات الإضافات الخاصة بك احتياطيًا ومزامنتها مع السحابة.",
    "syncPacks": "مزامنة الحزم",
    "syncPacksDesc": "نسخ البيانات الوصفية للحزم احتياطيًا ومزامنتها مع السحابة (الإضافات وحزم الموارد وحزم السلوك).",
    "syncFrequency": "تكرار المزامنة",
    "syncFrequencyDesc": "اختر متى يزامن التطبيق بياناتك مع السحابة. جميع خيارات الفواصل الزمنية تزامن أيضًا عند بدء التطبيق.",
    "syncTrigger": {
      "onEachEdit": "عند كل تعديل",
      "onStartupOnly": "عند البدء فقط",
      "every15m": "كل 15 دقيقة",
      "every30m": "كل 30 دقيقة",
      "every1h": "كل ساعة",
      "every2h": "كل ساعتين"
    },
    "gate": {
      "title": "سجّل الدخول لاستخدام السحابة",
      "description": "سجّل الدخول إلى حسابك في Tessaline لمزامنة ملفات الإضافات والبيانات الوصفية للحزم بين الأجهزة ولإعداد النسخ الاحتياطية السحابية.",
      "signInButton": "تسجيل الدخول"
    },
    "uploading_zero": "لا توجد تغييرات معلّقة للرفع",
    "uploading_two": "جارٍ رفع تغييرين معلّقين",
    "uploading_few": "جارٍ رفع {{count}} تغييرات معلّقة",
    "uploading_many": "جارٍ رفع {{count}} تغييرًا معلّقًا"
  },
  "language": {
    "fallbackMessage": "لم يُعثر على ملف الترجمة، تُستخدم الإنجليزية بديلًا",
    "failedChange": "تعذّر تغيير اللغة",
    "title": "اللغة",
    "description": "لغة الواجهة. تحتفظ نصوص الحزم والعوالم بلغتها الخاصة.",
    "systemOption": "لغة النظام",
    "note": "تُعرض الرسائل القادمة من ملفات اللعبة كما هي."
  },
  "title": "الإعدادات",
  "subtitle": "اجعل Tessaline يعمل كما تحب",
  "notAvailableInBuild": "هذا الجزء من التطبيق غير متاح في هذا الإصدار بعد.",
  "tabs": {
    "appearance": "المظهر",
    "installation": "التثبيت",
    "skinEditor": "محرر السكنات",
    "updates": "التحديثات",
    "cloud": "السحابة",
    "directories": "المجلدات",
    "language": "اللغة",
    "about": "حول"
  },
  "appearance": {
    "title": "المظهر",
    "description": "اختر شكل الواجهة. تُطبَّق التغييرات فورًا.",
    "interfaceStyle": "نمط الواجهة",
    "interfaceStyleDesc": "الشكل العام للتطبيق.",
    "workshop": "الورشة",
    "classic": "كلاسيكي",
    "bedrock": "Bedrock",
    "accentColor": "لون التمييز",
    "accentColorDesc": "يُستخدم للإبرازات والأزرار والتحديدات في النمط الحالي.",
    "accentOptions": {
      "green": "أخضر",
      "brown": "بني",
      "blue": "أزرق",
      "red": "أحمر",
      "violet": "بنفسجي"
    },
    "colorMode": "وضع الألوان",
    "colorModeDesc": "اتبع النظام، أو استخدم دائمًا الألوان الداكنة أو الفاتحة.",
    "colorModeOptions": {
      "system": "النظام",
      "dark": "داكن",
      "light": "فاتح"
    },
    "interfaceSize": "حجم الواجهة",
    "interfaceSizeDesc": "يجعل النصوص وعناصر التحكم أصغر أو أكبر.",
    "interfaceSizeNames": {
      "compact": "مضغوط",
      "default": "افتراضي",
      "comfortable": "مريح"
    },
    "interfaceSizeReset": "إعادة تعيين",
    "interfaceSizeError": "تعذّر تغيير حجم الواجهة.",
    "emberCompanion": "الرفيق Ember",
    "emberCompanionDesc": "يُظهر القطة الصغيرة التي ترافقك في نمط Bedrock.",
    "holidayDecorations": "زينة الأعياد",
    "holidayDecorationsDesc": "ثلج وقبعة احتفالية خلال عطلات الشتاء."
  },
  "installation": {
    "title": "التثبيت",
    "description": "ما يحدث عند تثبيت الحزم والإضافات والعوالم.",
    "moveSourceToTrash": {
      "label": "نقل الملفات المثبّتة إلى سلة المحذوفات",
      "description": "بعد نجاح التثبيت تُنقل الملفات المصدر إلى سلة المحذوفات."
    },
    "downgradeBehavior": "الإصدارات الأقدم",
    "downgradeBehaviorDesc": "ماذا تفعل عندما يستبدل التثبيت حزمة بإصدار أقدم منها.",
    "downgradeBehaviorOptions": {
      "ask": "اسأل في كل مرة",
      "allow": "اسمح دائمًا"
    },
    "historyRetention": "سجل التثبيت",
    "historyRetentionDesc": "عدد عمليات التثبيت التي يحتفظ بها السجل في صفحة التثبيت.",
    "historyRetentionOptions": {
      "10": "10 إدخالات",
      "25": "25 إدخالًا",
      "50": "50 إدخالًا",
      "100": "100 إدخال",
      "200": "200 إدخال"
    },
    "historyRetentionCustom": "عدد الإدخالات: {{count}}"
  },
  "skinEditor": {
    "title": "محرر السكنات",
    "description": "الإعدادات الافتراضية لمحرر السكنات في صفحة السكنات.",
    "canvasSection": "اللوحة",
    "editingSection": "التحرير",
    "recentSection": "العناصر الأخيرة",
    "defaultView": "العرض الافتراضي",
    "defaultViewDesc": "العرض الذي يُفتح به المحرر.",
    "defaultViewOptions": {
      "2d": "النسيج",
      "3d": "النموذج"
    },
    "showGrid": "شبكة البكسلات",
    "showGridDesc": "إظهار الشبكة على النسيج عند فتح المحرر.",
    "gridColor": "لون الشبكة",
    "gridColorOptions": {
      "white": "أبيض",
      "black": "أسود"
    },
    "gridStyle": "قوة الشبكة",
    "gridStyleOptions": {
      "subtle": "خفيفة",
      "normal": "عادية",
      "strong": "قوية"
    },
    "canvasTheme": "خلفية اللوحة",
    "canvasThemeDesc": "رقعة الشطرنج خلف البكسلات الشفافة.",
    "canvasThemeOptions": {
      "light": "فاتحة",
      "dark": "داكنة"
    },
    "previewBackground": "خلفية المعاينة",
    "previewBackgroundOptions": {
      "transparent": "شفافة",
      "dark": "داكنة",
      "light": "فاتحة"
    },
    "historyLimit": "سجل التراجع",
    "historyLimitDesc": "عدد الخطوات التي يمكنك التراجع عنها لكل سكن.",
    "historySteps": "عدد الخطوات: {{count}}",
    "autosaveDelay": "الحفظ التلقائي",
    "autosaveDelayDesc": "متى يُحفظ عملك بعد أي تغيير.",
    "autosaveDelayOptions": {
      "fast": "سريع",
      "normal": "عادي",
      "relaxed": "متمهّل"
    },
    "recentSkinsLimit": "السكنات الأخيرة",
    "recentSkinsLimitDesc": "عدد السكنات المفتوحة مؤخرًا التي يتذكرها المحرر.",
    "recentSkinsCount": "عدد السكنات: {{count}}",
    "clearRecent": "مسح القوائم الأخيرة",
    "clearRecentDesc": "نسيان السكنات المفتوحة مؤخرًا أو الألوان المستخدمة مؤخرًا.",
    "clearRecentSkins": "مسح السكنات",
    "clearRecentColors": "مسح الألوان",
    "recentSkinsCleared": "تم مسح السكنات الأخيرة",
    "recentColorsCleared": "تم مسح الألوان الأخيرة",
    "reset": "إعادة تعيين التفضيلات",
    "resetDesc": "إعادة كل تفضيل في محرر السكنات إلى قيمته الافتراضية.",
    "resetButton": "استعادة الإعدادات الافتراضية",
    "resetDone": "تمت إعادة تعيين تفضيلات محرر السكنات",
    "saveFailed": "تعذّر حفظ إعداد محرر السكنات. يُرجى المحاولة مرة أخرى."
  },
  "updates": {
    "title": "التحديثات",
    "description": "كيف يُبقي Tessaline نفسه محدّثًا.",
    "autoDownload": "تنزيل التحديثات تلقائيًا",
    "autoDownloadDesc": "تُنزَّل الإصدارات الجديدة في الخلفية وتُثبَّت عندما تختار.",
    "autoDownloadOpts": {
      "on": "مفعّل",
      "off": "متوقف"
    }
  },
  "directories": {
    "title": "مجلدات اللعبة",
    "description": "مجلدات Minecraft التي يعرض Tessaline حزمها وعوالمها.",
    "warning": "لا تغيّر هذه المجلدات إلا إذا كان Minecraft يحفظ بياناته في مكان آخر. لن يُعرض محتوى المجلدات التي لم تعد في القائمة.",
    "primary": "الرئيسي",
    "shared": "مشترك",
    "profile": "ملف شخصي",
    "loading": "جارٍ تحميل المجلدات...",
    "none": "لم يُعثر على مجلد للعبة.",
    "open": "فتح المجلد",
    "change": "تغيير",
    "chooseFolder": "اختيار مجلد",
    "remove": "إزالة",
    "removeNamed": "إزالة {{path}}",
    "addFolders": "إضافة مجلدات",
    "resetToDefault": "استعادة الافتراضي",
    "unavailableTitle": "مجلدات اللعبة غير متاحة"
  },
  "about": {
    "title": "حول",
    "version": "الإصدار {{version}}",
    "description": "يدير Tessaline حزم Minecraft: Bedrock Edition وإضافاتها وعوالمها وسكناتها على هذا الكمبيوتر.",
    "changelog": "سجل التغييرات",
    "community": "المجتمع",
    "legal": "معلومات قانونية",
    "read": "قراءة",
    "feedback": {
      "title": "شارك رأيك",
      "description": "أخبرنا بما يعمل جيدًا وما يمكن تحسينه. يستغرق ذلك أقل من دقيقة.",
      "openButton": "إرسال الملاحظات",
      "formTitle": "شارك ملاحظاتك",
      "formDescription": "قيّم تجربتك وأضف تعليقًا إن شئت.",
      "ratingPrompt": "كيف تقيّم Tessaline؟",
      "starLabel_one": "نجمة واحدة",
      "starLabel_other": "{{count}} نجمة",
      "commentLabel": "تعليقات إضافية (اختياري)",
      "commentPlaceholder": "ما أعجبك وما لم يعجبك وما تود رؤيته لاحقًا...",
      "counter": "{{count}} / 1200",
      "submit": "إرسال الملاحظات",
      "chooseRating": "يُرجى اختيار تقييم بالنجوم قبل الإرسال.",
      "thanks": "شكرًا على ملاحظاتك!",
      "error": "خطأ: {{error}}",
      "starLabel_zero": "بلا نجوم",
      "starLabel_two": "نجمتان",
      "starLabel_few": "{{count}} نجوم",
      "starLabel_many": "{{count}} نجمة"
    },
    "discord": "مجتمع Discord",
    "discordDesc": "انضم إلى خادم مجتمعنا لمشاركة إبداعاتك والحصول على المساعدة ومتابعة الميزات الجديدة.",
    "joinDiscord": "الانضمام إلى Discord",
    "kofi": "ادعم المشروع",
    "kofiDesc": "يُطوَّر Tessaline في أوقات الفراغ. تبرع صغير يساعد على استمراره.",
    "supportButton": "تبرّع",
    "privacyPolicy": "سياسة الخصوصية",
    "privacyPolicyDesc": "ما يخزّنه Tessaline ويرسله، ولماذا.",
    "terms": "شروط الخدمة",
    "termsDesc": "شروط استخدام Tessaline وخدماته عبر الإنترنت."
  }
} satisfies TranslationTree;

export const common = {
  "loading": "جارٍ التحميل...",
  "cancel": "إلغاء",
  "selectAll": "تحديد الكل",
  "deselectAll": "إلغاء تحديد الكل",
  "close": "إغلاق",
  "saving": "جارٍ الحفظ...",
  "enabled": "مفعّلة",
  "disabled": "معطّلة",
  "signIn": "تسجيل الدخول"
} satisfies TranslationTree;

export const button = {
  "export": "تصدير",
  "delete": "حذف"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "إغلاق الإشعار",
  "failedScanAddons": "تعذّر فحص الإضافات: {{error}}",
  "failedScanWorlds": "تعذّر فحص العوالم: {{error}}",
  "failedStartProviderSignIn": "تعذّر بدء تسجيل الدخول لدى المزوّد.",
  "continueSignInBrowser": "تابع تسجيل الدخول إلى {{provider}} في متصفحك.",
  "couldNotStartRestoreOnboarding": "تعذّر بدء الاستعادة: {{error}}",
  "byosBackupFailedTitle": "فشل النسخ الاحتياطي السحابي",
  "byosBackupFailedReauth": "انتهى اتصالك بـ {{provider}}، لذلك لم يعمل النسخ الاحتياطي المجدول. أعد الربط لتبقى محتوياتك محمية.",
  "byosBackupFailedQuota": "مساحة {{provider}} ممتلئة، لذلك تعذّر حفظ النسخة الاحتياطية المجدولة. حرّر مساحة أو عدّل ما يُنسخ احتياطيًا.",
  "byosBackupFailedGeneric": "فشل نسخ احتياطي مجدول: {{message}} سنعيد المحاولة تلقائيًا. افتح الإعدادات → السحابة للتفاصيل.",
  "byosBackupFailedAction": "فتح إعدادات النسخ الاحتياطي",
  "cloudSyncEnabled": "تم تفعيل ميزة المزامنة السحابية.",
  "controlSyncSettings": "التحكم في المزامنة",
  "cloudSyncReminderDesc": "زامن ملفات الإضافات والبيانات الوصفية للحزم بين أجهزتك تلقائيًا.",
  "failedLoadSettings": "تعذّر تحميل الإعدادات: {{error}}",
  "failedLoadPaths": "تعذّر تحميل مجلدات اللعبة: {{error}}",
  "failedOpenDialog": "تعذّر فتح منتقي المجلدات: {{error}}",
  "settingSaveFailed": "تعذّر حفظ الإعداد، وأُعيدت القيمة السابقة.",
  "settingSaveFailedWithError": "تعذّر حفظ الإعداد: {{error}}",
  "themeSwitched": "تم التبديل إلى {{variant}}",
  "accentSwitched": "تم ضبط لون التمييز على {{accent}}",
  "languageChanged": "تم تغيير اللغة إلى {{language}}",
  "directoryUpdated": "تم تحديث مجلد اللعبة",
  "directoriesAdded": "مجلدات لعبة مضافة: {{count}}",
  "directoryAlreadyListed": "هذا المجلد موجود في القائمة بالفعل.",
  "directoryRemoved": "تمت إزالة مجلد اللعبة",
  "pathsReset": "أُعيدت مجلدات اللعبة إلى الافتراضي",
  "cloudSyncToggled": "المزامنة السحابية: {{status}}",
  "cloudSyncDisabledAllOff": "تم تعطيل المزامنة السحابية: جميع الفئات متوقفة",
  "profileSyncToggled": "مزامنة ملفات الإضافات: {{status}}",
  "packSyncToggled": "مزامنة الحزم: {{status}}",
  "syncFrequencySet": "تم ضبط تكرار المزامنة السحابية على {{val}}",
  "genericError": "حدث خطأ ما. يُرجى المحاولة مرة أخرى."
} satisfies TranslationTree;

export const updater = {
  "viewChangelog": "عرض سجل التغييرات"
} satisfies TranslationTree;

export const greeting = {
  "morning": "صباح الخير",
  "afternoon": "طاب يومك",
  "evening": "مساء الخير"
} satisfies TranslationTree;

export const time = {
  "justNow": "الآن",
  "minutesAgo": "منذ {{count}} د",
  "hoursAgo": "منذ {{count}} س",
  "daysAgo": "منذ {{count}} ي"
} satisfies TranslationTree;

export const type = {
  "resource": "مورد",
  "behavior": "سلوك",
  "skin": "سكن",
  "world": "عالم"
} satisfies TranslationTree;

export const stat = {
  "addons": "الإضافات",
  "resourcePacks": "حزم الموارد",
  "behaviorPacks": "حزم السلوك",
  "worlds": "العوالم"
} satisfies TranslationTree;

export const quickActions = {
  "installAddon": "تثبيت إضافة",
  "importMcaddon": "استيراد ملفات .mcaddon",
  "settings": "الإعدادات",
  "configurePaths": "ضبط المسارات والسمة"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "عُدّلت مؤخرًا",
  "viewAll": "عرض الكل",
  "quickActions": "إجراءات سريعة",
  "storage": "التخزين",
  "itemSummary": "لديك {{count}} عنصر بإجمالي {{size}}",
  "byosAttention": "قد لا يُنسخ محتواك احتياطيًا حتى تُحل هذه المشكلة."
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "لا توجد عناصر بعد",
  "noItemsYetDesc": "ثبّت بعض الإضافات أو أنشئ عوالم لتظهر هنا."
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "تصغير",
  "maximize": "تكبير",
  "close": "إغلاق",
  "clickToViewDetails": "انقر لعرض التفاصيل"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "صفحة {{page}} غير جاهزة بعد",
  "notBuiltDesc": "هذا الجزء من Tessaline لا يزال قيد الإنشاء، وسيظهر هنا في إصدار لاحق.",
  "account": "الحساب",
  "loadFailed": "تعذّر تحميل هذه الصفحة"
} satisfies TranslationTree;

export const badge = {
  "dev": "تطوير"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "نسخ احتياطي أو استعادة قيد التنفيذ",
  "exitConfirmBody": "تجري الآن عملية نسخ احتياطي أو استعادة سحابية. قد يؤدي الخروج الآن إلى مقاطعة عمليات الملفات وترك بيانات ناقصة أو تالفة. هل تريد الخروج فعلًا؟",
  "exitCancel": "متابعة التشغيل",
  "exitForce": "الخروج على أي حال",
  "restoreCloudBackupsTitle": "استعد نسخك الاحتياطية السحابية على هذا الجهاز",
  "restoreCloudBackupsBody1": "عثرنا على إعدادات نسخ احتياطي سابقة لـ <strong>{{provider}}</strong>.",
  "restoreCloudBackupsBody2": "اربط {{provider}} للمتابعة، ثم سنفتح مركز الاستعادة...",
  "remindMeLater": "ذكّرني لاحقًا",
  "noNever": "لا، أبدًا",
  "openingSignIn": "جارٍ فتح تسجيل الدخول إلى {{provider}}...",
  "restoreFrom": "الاستعادة من {{provider}}",
  "areYouSure": "هل أنت متأكد؟",
  "changeDirectoryWarning": "تغيير مجلد اللعبة يغيّر الحزم والعوالم التي يعرضها Tessaline ويديرها. هل تريد المتابعة؟",
  "removeDirectoryWarning": "إيقاف فحص {{path}}؟ لن يُحذف أي شيء من المجلد."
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
  updater,
  greeting,
  time,
  type,
  stat,
  quickActions,
  dashboard,
  empty,
  tooltip,
  page,
  badge,
  meta,
  modal,
  bulk,
  units,
  provider,
  titlebar,
} satisfies TranslationTree;

export default table;
