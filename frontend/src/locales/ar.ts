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
        "keepAppOpen": "يُرجى إبقاء التطبيق مفتوحًا لحظة.",
        "checkingBackup": "جارٍ فحص النسخة المختارة قبل الاستعادة.",
        "cleaningUpRestore": "جارٍ التنظيف وإنهاء الاستعادة.",
        "countOf": "{{completed}} من {{total}}",
        "lookingForChanges": "جارٍ البحث عن تغييرات للمزامنة.",
        "puttingFilesBack": "جارٍ إرجاع ملفاتك إلى أماكنها.",
        "restoringFiles": "استعادة الملفات: {{countText}}",
        "scanning": "فحص العناصر: {{countText}}",
        "sendingChanges": "جارٍ إرسال الملفات المعدّلة إلى السحابة.",
        "uploadingFiles": "رفع الملفات: {{countText}}",
        "wrappingUp": "جارٍ الإنهاء وحفظ الحالة النهائية.",
        "writingSnapshot": "جارٍ كتابة تفاصيل إصدار النسخة."
      },
      "title": "النسخ الاحتياطي السحابي",
      "description": "انسخ عوالمك وحزمك وسكناتك احتياطيًا إلى مساحة التخزين السحابية الخاصة بك.",
      "unavailableTitle": "النسخ الاحتياطي السحابي غير متاح",
      "health": {
        "reconnect": {
          "title": "أعد ربط {{provider}} لمواصلة النسخ الاحتياطي",
          "desc": "انتهت صلاحية الوصول إلى حسابك في {{provider}} أو أُزيلت. نسخك الحالية في أمان. أعد الربط مرة واحدة لتتمكن جميع أجهزتك المسجّل دخولها من استخدامه مجددًا."
        },
        "off": {
          "title": "النسخ الاحتياطي السحابي متوقف",
          "desc": "لا يُنسخ أي شيء جديد. تبقى نسخك الحالية في {{provider}}."
        },
        "quota": {
          "title": "مساحة {{provider}} ممتلئة",
          "desc": "تعذّر حفظ آخر نسخة. أفرغ مساحة في {{provider}}، أو انسخ أشياء أقل، أو احتفظ بنقاط نسخ أقل، ثم حاول مجددًا."
        },
        "restoreAvailable": {
          "title": "وُجدت نسخ غير موجودة على هذا الكمبيوتر",
          "desc": "يحتوي {{provider}} على عوالم أو حزم مفقودة هنا. استعدها لإرجاعها."
        },
        "failing": {
          "title": "لم تكتمل آخر نسخة احتياطية",
          "desc": "السبب: {{error}}",
          "retry": "سنحاول مجددًا {{when}}."
        },
        "firstBackup": {
          "title": "جاهز لأول نسخة احتياطية",
          "desc": "تحقق أدناه مما سيُنسخ، ثم ابدأ أول نسخة. قد تستغرق الأولى وقتًا إذا كانت عوالمك كبيرة."
        },
        "stale": {
          "title": "آخر نسخة احتياطية كانت {{time}}",
          "desc": "لم يُنسخ شيء منذ مدة. أبقِ التطبيق مفتوحًا في وقت النسخ، أو انسخ الآن."
        },
        "protected": {
          "title": "محتواك محفوظ احتياطيًا",
          "desc": "آخر نسخة {{time}}، محفوظة في {{provider}}.",
          "descNoDate": "محفوظ في {{provider}}."
        },
        "catchUpNote": "إذا كان التطبيق مغلقًا في ذلك الوقت، تُنفَّذ النسخة عند تشغيله التالي.",
        "factItems": "العناصر في النسخة",
        "factLast": "آخر نسخة",
        "factNext": "النسخة التالية",
        "factPoints": "نقاط النسخ",
        "minecraftBlocksBackup": "أغلق Minecraft لإجراء النسخ. النسخ أثناء فتح اللعبة قد يحفظ عالمًا مكتوبًا جزئيًا.",
        "minecraftOpen": "Minecraft مفتوح. ينتظر النسخ حتى تغلقه.",
        "never": "أبدًا",
        "nextManual": "فقط عندما تختار النسخ الاحتياطي الآن",
        "nextStartup": "عند تشغيل التطبيق",
        "retryAt": "إعادة المحاولة {{when}}",
        "startFirstBackup": "بدء أول نسخة احتياطية",
        "turnOn": "تشغيل النسخ الاحتياطي السحابي",
        "whenOn": "{{day}} الساعة {{time}}",
        "whenToday": "اليوم الساعة {{time}}",
        "whenTomorrow": "غدًا الساعة {{time}}"
      },
      "backupNow": "النسخ الاحتياطي الآن",
      "backupVersions": "نقاط النسخ المحفوظة",
      "connected": "تم ربط {{provider}}.",
      "connectedWithEmail": "تم ربط {{provider}} ({{email}}).",
      "connection": "الاتصال",
      "dismiss": "تجاهل",
      "enableByos": "تفعيل النسخ الاحتياطي السحابي",
      "saved": "تم الحفظ",
      "storageCalculating": "مساحة النسخ الاحتياطي التي يستخدمها هذا التطبيق: جارٍ الحساب...",
      "storageProvider": "مزوّد التخزين",
      "storageUnavailable": "مساحة النسخ الاحتياطي التي يستخدمها هذا التطبيق: غير متاحة.",
      "storageUsed": "مساحة النسخ الاحتياطي التي يستخدمها هذا التطبيق: {{bytes}}{{updating}}",
      "switchProviderDesc": "تُحفظ النسخ لدى مزوّد واحد في كل مرة. ويسري تغييره على جميع أجهزتك المسجّل دخولها.",
      "turnOffDesc": "عند الإيقاف لا يُنسخ أي شيء جديد. وتبقى نسخك الحالية محفوظة.",
      "whatToBackup": "ما الذي يُنسخ",
      "whatToBackupDesc": "اختر أنواع المحتوى والعناصر التي تدخل في نسخك الاحتياطية.",
      "scopeKeepNote": "إلغاء تحديد نوع يوقف نسخه من جديد. وتبقى النسخ المحفوظة سابقًا حتى تنتهي مدتها.",
      "retentionOptions": {
        "5": "5 نقاط نسخ (أقل مساحة سحابية)",
        "10": "10 نقاط نسخ (موصى به)",
        "15": "15 نقطة نسخ (أطول سجل)"
      },
      "retentionOptionsCustom_zero": "لا توجد نقاط نسخ",
      "retentionOptionsCustom_one": "نقطة نسخ واحدة",
      "retentionOptionsCustom_two": "نقطتا نسخ",
      "retentionOptionsCustom_few": "{{count}} نقاط نسخ",
      "retentionOptionsCustom_many": "{{count}} نقطة نسخ",
      "retentionOptionsCustom_other": "{{count}} نقطة نسخ",
      "retentionSpan": {
        "days_zero": "مع النسخ اليومي لا يمكنك الرجوع إلى أي يوم سابق. الأيام التي بلا تغييرات لا تستهلك نقطة نسخ.",
        "days_one": "مع النسخ اليومي يمكنك الرجوع يومًا واحدًا على الأقل. الأيام التي بلا تغييرات لا تستهلك نقطة نسخ.",
        "days_two": "مع النسخ اليومي يمكنك الرجوع يومين على الأقل. الأيام التي بلا تغييرات لا تستهلك نقطة نسخ.",
        "days_few": "مع النسخ اليومي يمكنك الرجوع {{count}} أيام على الأقل. الأيام التي بلا تغييرات لا تستهلك نقطة نسخ.",
        "days_many": "مع النسخ اليومي يمكنك الرجوع {{count}} يومًا على الأقل. الأيام التي بلا تغييرات لا تستهلك نقطة نسخ.",
        "days_other": "مع النسخ اليومي يمكنك الرجوع {{count}} يوم على الأقل. الأيام التي بلا تغييرات لا تستهلك نقطة نسخ.",
        "weeks_zero": "مع النسخ الأسبوعي لا يمكنك الرجوع إلى أي أسبوع سابق. الأسابيع التي بلا تغييرات لا تستهلك نقطة نسخ.",
        "weeks_one": "مع النسخ الأسبوعي يمكنك الرجوع أسبوعًا واحدًا على الأقل. الأسابيع التي بلا تغييرات لا تستهلك نقطة نسخ.",
        "weeks_two": "مع النسخ الأسبوعي يمكنك الرجوع أسبوعين على الأقل. الأسابيع التي بلا تغييرات لا تستهلك نقطة نسخ.",
        "weeks_few": "مع النسخ الأسبوعي يمكنك الرجوع {{count}} أسابيع على الأقل. الأسابيع التي بلا تغييرات لا تستهلك نقطة نسخ.",
        "weeks_many": "مع النسخ الأسبوعي يمكنك الرجوع {{count}} أسبوعًا على الأقل. الأسابيع التي بلا تغييرات لا تستهلك نقطة نسخ.",
        "weeks_other": "مع النسخ الأسبوعي يمكنك الرجوع {{count}} أسبوع على الأقل. الأسابيع التي بلا تغييرات لا تستهلك نقطة نسخ.",
        "untimed": "كل نسخة تجد تغييرات تستهلك نقطة نسخ واحدة. وعند بلوغ الحد تُحذف أقدمها."
      },
      "account": {
        "resolving": "جارٍ تحميل اتصال حسابك…",
        "unavailable": "خدمة الاتصال غير متاحة. نسخك في أمان؛ وسنعيد المحاولة.",
        "migration_conflict": "لهذا الجهاز اتصال سحابي مختلف. اختر الاتصال الذي تريد استخدامه.",
        "legacy_owner_required": "أكّد أن الاتصال المحفوظ على هذا الجهاز يخص حسابك.",
        "disconnect_pending": "فصل الاتصال معلّق وستُعاد محاولته عند الاتصال بالإنترنت.",
        "description": "يُحفظ اتصال التخزين في حسابك، لتتمكن جميع أجهزتك المسجّل دخولها من استخدامه.",
        "reconnect": "إعادة ربط {{provider}}",
        "replace": "استبدال اتصال الحساب",
        "replaceConfirm": "هل تريد استبدال الاتصال على جميع الأجهزة باتصال هذا الجهاز؟ ستبقى النسخ الحالية محفوظة.",
        "retryDisconnect": "إعادة محاولة الفصل",
        "saved": "تم حفظ اتصالك بأمان في حسابك.",
        "useAccount": "استخدام اتصال الحساب",
        "associate": "الحفظ في هذا الحساب"
      },
      "setup": {
        "title": "انسخ عوالمك وحزمك احتياطيًا",
        "desc": "يحفظ Tessaline نسخًا من عوالمك وحزمك وأشكالك في Google Drive أو Dropbox الخاص بك. تبقى الملفات في مساحتك، ويمكنك استعادتها على هذا الكمبيوتر أو على غيره.",
        "step1": "اربط مساحة التخزين",
        "step2": "اختر ما يُنسخ",
        "step3": "شغّل أول نسخة احتياطية",
        "connectHint": "الربط وتسجيل الدخول"
      },
      "itemScope": {
        "modeLabel": "العناصر المنسوخة",
        "everything": "كل عناصر الأنواع المحددة",
        "everythingDesc": "تُنسخ العناصر الجديدة من هذه الأنواع تلقائيًا. ولا يزال بإمكانك تخطي عناصر بعينها.",
        "chosen": "نسخ العناصر التي أختارها فقط",
        "chosenDesc": "العناصر التي تختارها فقط. لا تُنسخ العناصر الجديدة حتى تضيفها.",
        "skippedTitle": "العناصر المتخطاة",
        "skippedCount": "المتخطاة: {{count}}",
        "skippedNone": "لا يُتخطى شيء.",
        "includedCount": "المفعّلة منفردة: {{count}}",
        "chooseSkipped": "اختيار عناصر للتخطي",
        "chosenTitle": "العناصر المختارة",
        "chosenCount": "المختارة: {{count}}",
        "chosenNone": "لم يُختر شيء بعد، لذلك لن يُنسخ شيء.",
        "chooseItems": "اختيار العناصر",
        "typesLabel": "الأنواع المنسوخة",
        "typesLockedNote": "تنطبق الأنواع عند نسخ كل العناصر. أما مع العناصر المختارة فيُنسخ ما تختاره فقط.",
        "localNote": "تُحفظ العناصر التي تختارها أو تتخطاها على هذا الكمبيوتر فقط.",
        "saveFailed": "تعذّر حفظ الإعداد.",
        "picker": {
          "titleSkip": "اختيار عناصر للتخطي",
          "titleChoose": "اختيار عناصر للنسخ",
          "descSkip": "حدّد ما لا تريده في نسخك. يُنسخ كل ما عداه، بما في ذلك العناصر التي تضيفها لاحقًا.",
          "descChoose": "تُنسخ العناصر المحددة فقط. لا تُنسخ العناصر المضافة لاحقًا حتى تحددها هنا.",
          "dev": "قيد التطوير",
          "empty": "لم يُعثر على عوالم أو حزم أو أشكال على هذا الكمبيوتر.",
          "keepNote": "تبقى النسخ المحفوظة سابقًا من العناصر المتخطاة حتى تخرج من نقاط النسخ المحفوظة.",
          "loadFailed": "تعذّر سرد العناصر على هذا الكمبيوتر: {{error}}",
          "loading": "جارٍ البحث عن عوالمك وحزمك وأشكالك…",
          "needOne": "حدّد عنصرًا واحدًا على الأقل.",
          "noMatches": "لا توجد عناصر تطابق بحثك.",
          "search": "البحث بالاسم",
          "skipNone": "لا شيء متخطى. تُنسخ جميع العناصر ({{total}}).",
          "skipSummary": "تخطي {{count}} من {{total}}",
          "skippedTag": "متخطى",
          "summary": "سيُنسخ: {{count}} من {{total}}",
          "filter": {
            "all": "الكل",
            "worlds": "العوالم",
            "addons": "الإضافات",
            "resource": "الموارد",
            "behavior": "السلوك",
            "skins": "الأشكال"
          }
        }
      },
      "progress": {
        "backupInProgress": "النسخ الاحتياطي جارٍ",
        "checkingFiles": "جارٍ فحص ملفاتك",
        "finishingBackup": "جارٍ إنهاء النسخ",
        "finishingRestore": "جارٍ إنهاء الاستعادة",
        "preparingRestore": "جارٍ تحضير الاستعادة",
        "restoreInProgress": "الاستعادة جارية",
        "restoring": "جارٍ استعادة ملفاتك",
        "saving": "جارٍ حفظ نسختك",
        "uploading": "جارٍ رفع الملفات المعدّلة",
        "workingOnBackup": "جارٍ العمل على نسختك"
      },
      "schedule": {
        "title": "الجدول والسجل",
        "desc": "متى يُنفَّذ النسخ وكم نقطة نسخ يُحتفظ بها.",
        "label": "الجدول",
        "manualOnly": "يدوي فقط",
        "daily": "يومي",
        "weekly": "أسبوعي",
        "startupOnly": "عند التشغيل فقط",
        "dailyBackupTime": "وقت النسخ اليومي",
        "weeklyBackupDay": "يوم النسخ الأسبوعي",
        "weeklyBackupTime": "وقت النسخ الأسبوعي"
      },
      "scope": {
        "worlds": "العوالم",
        "resourcePacks": "حزم الموارد",
        "behaviorPacks": "حزم السلوك",
        "skins": "الأشكال",
        "includeDevPacks": "تضمين حزم التطوير"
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
    "emberCompanion": "القطة Ember",
    "emberCompanionDesc": "قطة صغيرة تعيش في نمط Bedrock. تستكشف التطبيق وتغفو وتلعب وتتفاعل مع ما تفعله. داعبها أو المس أنفها أو احملها.",
    "holidayDecorations": "زينة الأعياد",
    "holidayDecorationsDesc": "ثلج على شريط العنوان وزر Marketplace خلال عطلات الشتاء، مع قبعة احتفالية لـ Ember. تظهر من 1 ديسمبر إلى 6 يناير."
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
  "signIn": "تسجيل الدخول",
  "refresh": "تحديث",
  "select": "تحديد",
  "clear": "مسح",
  "dismiss": "تجاهل",
  "delete": "حذف",
  "tryAgain": "أعد المحاولة",
  "peekInside": "استعراض المحتوى",
  "openFolder": "فتح المجلد",
  "prev": "السابق",
  "next": "التالي",
  "showingRange": "{{first}}–{{last}} من {{total}}",
  "failedDismissCloudMetadata": "تعذّر تجاهل البيانات الوصفية السحابية: {{error}}",
  "exportedFailed": "تم التصدير: {{exported}}، فشل: {{failed}}",
  "save": "حفظ",
  "rename": "إعادة تسمية",
  "manage": "إدارة",
  "collapse": "طيّ",
  "expand": "توسيع",
  "on": "مُفعّل",
  "off": "متوقف",
  "yes": "نعم",
  "no": "لا",
  "unknown": "غير معروف",
  "error": "خطأ",
  "unexpectedError": "خطأ غير متوقع",
  "duplicate": "تكرار",
  "discard": "تجاهل التغييرات",
  "applying": "جارٍ التطبيق...",
  "doNotApply": "عدم التطبيق",
  "applySubset": "تطبيق الحزم المثبتة",
  "reset": "إعادة تعيين",
  "createAccount": "إنشاء حساب",
  "verifyAndSignIn": "تحقّق من الرمز وانتقل إلى تسجيل الدخول",
  "usedEmailLink": "استخدمت الرابط في البريد، انتقل إلى تسجيل الدخول",
  "resendVerification": "إعادة إرسال بريد التحقق",
  "backToCreateAccount": "العودة إلى إنشاء الحساب",
  "iveVerifiedEmail": "لقد تحققت من بريدي",
  "useDifferentAccount": "استخدام حساب آخر",
  "backToSignIn": "العودة إلى تسجيل الدخول",
  "sendResetEmail": "إرسال بريد إعادة التعيين",
  "resetPassword": "إعادة تعيين كلمة المرور",
  "show": "إظهار",
  "hide": "إخفاء",
  "signOut": "تسجيل الخروج",
  "resendEmail": "إعادة إرسال البريد",
  "uploading": "جارٍ الرفع...",
  "saveChanges": "حفظ التغييرات",
  "resendCode": "إعادة إرسال الرمز",
  "sendNewCode": "إرسال رمز جديد",
  "sendVerificationCode": "إرسال رمز التحقق",
  "verifyAndUpdate": "تحقّق وحدّث",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "فصل"
} satisfies TranslationTree;

export const colorPicker = {
  "open": "اختيار لون",
  "area": "التشبع والسطوع",
  "hue": "درجة اللون",
  "hex": "لون سداسي عشري",
  "red": "أحمر",
  "green": "أخضر",
  "blue": "أزرق"
} satisfies TranslationTree;

export const button = {
  "export": "تصدير",
  "delete": "حذف",
  "dismissBoth": "تجاهل الاثنين",
  "removeDismiss": "إزالة / تجاهل",
  "removeBoth": "إزالة الاثنين",
  "removeAll": "إزالة الكل",
  "peekRp": "استعراض حزمة الموارد",
  "peekBp": "استعراض حزمة السلوك",
  "openRpFolder": "مجلد حزمة الموارد",
  "openBpFolder": "مجلد حزمة السلوك",
  "exportMcpack": "تصدير كملف .mcpack",
  "removeAddon": "إزالة الإضافة",
  "removeDismissAddon": "إزالة / تجاهل الإضافة",
  "dismissFromCloud": "تجاهل من السحابة",
  "createWorld": "إنشاء عالم",
  "creating": "جارٍ الإنشاء...",
  "exportMcworld": "تصدير كملف ‎.mcworld",
  "openFolder": "فتح المجلد",
  "removeWorld": "إزالة العالم",
  "savePacks": "حفظ الحزم",
  "saveSettings": "حفظ الإعدادات",
  "newProfile": "جديد",
  "applyToWorld": "تطبيق على عالم",
  "createProfile": "إنشاء ملف شخصي",
  "addPacksToProfile": "إضافة حزم",
  "editPacks": "تعديل الحزم",
  "removeFromProfile": "إزالة من الملف الشخصي",
  "applyProfile": "تطبيق الملف الشخصي",
  "addPacks_zero": "لا حزم للإضافة",
  "addPacks_one": "إضافة حزمة واحدة",
  "addPacks_two": "إضافة حزمتين",
  "addPacks_few": "إضافة {{count}} حزم",
  "addPacks_many": "إضافة {{count}} حزمة",
  "addPacks_other": "إضافة {{count}} حزمة",
  "updateSelection": "تحديث التحديد"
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
  "genericError": "حدث خطأ ما. يُرجى المحاولة مرة أخرى.",
  "removedAddon": "تمت إزالة \"{{name}}\"",
  "failedRemoveAddon": "تعذّرت إزالة الإضافة: {{error}}",
  "dismissedFromCloud": "تم تجاهل \"{{name}}\" من السحابة",
  "dismissedCloudAddon": "تم تجاهل الإضافة السحابية \"{{name}}\"",
  "dismissedCloudMetadata_zero": "لم يُتجاهل أي إدخال بيانات وصفية سحابية لـ \"{{name}}\"",
  "dismissedCloudMetadata_one": "تم تجاهل إدخال واحد من البيانات الوصفية السحابية لـ \"{{name}}\"",
  "dismissedCloudMetadata_two": "تم تجاهل إدخالين من البيانات الوصفية السحابية لـ \"{{name}}\"",
  "dismissedCloudMetadata_few": "تم تجاهل {{count}} إدخالات من البيانات الوصفية السحابية لـ \"{{name}}\"",
  "dismissedCloudMetadata_many": "تم تجاهل {{count}} إدخالًا من البيانات الوصفية السحابية لـ \"{{name}}\"",
  "dismissedCloudMetadata_other": "تم تجاهل {{count}} إدخال من البيانات الوصفية السحابية لـ \"{{name}}\"",
  "removedLocalPack_zero": "لم تُزل أي حزمة محلية لـ \"{{name}}\"",
  "removedLocalPack_one": "تمت إزالة الحزمة المحلية لـ \"{{name}}\"",
  "removedLocalPack_two": "تمت إزالة الحزمتين المحليتين لـ \"{{name}}\"",
  "removedLocalPack_few": "تمت إزالة الحزم المحلية لـ \"{{name}}\"",
  "removedLocalPack_many": "تمت إزالة الحزم المحلية لـ \"{{name}}\"",
  "removedLocalPack_other": "تمت إزالة الحزم المحلية لـ \"{{name}}\"",
  "failedRemoveLocalPack_zero": "لم تفشل إزالة أي حزمة محلية لـ \"{{name}}\"",
  "failedRemoveLocalPack_one": "تعذّرت إزالة حزمة محلية واحدة لـ \"{{name}}\"",
  "failedRemoveLocalPack_two": "تعذّرت إزالة حزمتين محليتين لـ \"{{name}}\"",
  "failedRemoveLocalPack_few": "تعذّرت إزالة {{count}} حزم محلية لـ \"{{name}}\"",
  "failedRemoveLocalPack_many": "تعذّرت إزالة {{count}} حزمة محلية لـ \"{{name}}\"",
  "failedRemoveLocalPack_other": "تعذّرت إزالة {{count}} حزمة محلية لـ \"{{name}}\"",
  "partiallyRemoved": "تمت إزالة \"{{name}}\" جزئيًا",
  "exportedAddon": "تم تصدير \"{{name}}\"",
  "failedExport": "فشل التصدير: {{error}}",
  "cloudOnlyCannotExport": "لا يمكن تصدير العناصر الموجودة في السحابة فقط لأنها غير مثبتة على هذا الجهاز.",
  "exportedPacks_zero": "لم تُصدَّر أي حزمة",
  "exportedPacks_one": "تم تصدير حزمة واحدة",
  "exportedPacks_two": "تم تصدير حزمتين",
  "exportedPacks_few": "تم تصدير {{count}} حزم",
  "exportedPacks_many": "تم تصدير {{count}} حزمة",
  "exportedPacks_other": "تم تصدير {{count}} حزمة",
  "skippedCloudOnlyExport_zero": "لم يُتخطَّ أي عنصر سحابي أثناء التصدير.",
  "skippedCloudOnlyExport_one": "تم تخطي عنصر واحد موجود في السحابة فقط أثناء التصدير.",
  "skippedCloudOnlyExport_two": "تم تخطي عنصرين موجودين في السحابة فقط أثناء التصدير.",
  "skippedCloudOnlyExport_few": "تم تخطي {{count}} عناصر موجودة في السحابة فقط أثناء التصدير.",
  "skippedCloudOnlyExport_many": "تم تخطي {{count}} عنصرًا موجودًا في السحابة فقط أثناء التصدير.",
  "skippedCloudOnlyExport_other": "تم تخطي {{count}} عنصر موجود في السحابة فقط أثناء التصدير.",
  "bulkExportFailed": "فشل التصدير الجماعي: {{error}}",
  "removedAddons_zero": "لم تُزل أي إضافة",
  "removedAddons_one": "تمت إزالة إضافة واحدة",
  "removedAddons_two": "تمت إزالة إضافتين",
  "removedAddons_few": "تمت إزالة {{count}} إضافات",
  "removedAddons_many": "تمت إزالة {{count}} إضافة",
  "removedAddons_other": "تمت إزالة {{count}} إضافة",
  "failedRemoveAddons_zero": "لم تفشل إزالة أي إضافة",
  "failedRemoveAddons_one": "تعذّرت إزالة إضافة واحدة",
  "failedRemoveAddons_two": "تعذّرت إزالة إضافتين",
  "failedRemoveAddons_few": "تعذّرت إزالة {{count}} إضافات",
  "failedRemoveAddons_many": "تعذّرت إزالة {{count}} إضافة",
  "failedRemoveAddons_other": "تعذّرت إزالة {{count}} إضافة",
  "copiedToClipboard": "تم النسخ إلى الحافظة",
  "failedCopyToClipboard": "تعذّر النسخ إلى الحافظة",
  "worldSettingsSaved": "تم حفظ إعدادات العالم",
  "failedSaveWorldSettings": "تعذّر حفظ الإعدادات: {{error}}",
  "worldCreated": "تم إنشاء العالم",
  "failedCreateWorld": "تعذّر إنشاء العالم: {{error}}",
  "renamedWorld": "تمت إعادة تسمية العالم إلى \"{{name}}\"",
  "failedRenameWorld": "تعذّرت إعادة تسمية العالم: {{error}}",
  "updatedWorldPacks": "تم تحديث حزم \"{{name}}\"",
  "failedUpdateWorldPacks": "تعذّر تحديث الحزم: {{error}}",
  "exportedWorld": "تم تصدير \"{{name}}\"",
  "exportedWorlds_zero": "لم يُصدَّر أي عالم",
  "exportedWorlds_one": "تم تصدير عالم واحد",
  "exportedWorlds_two": "تم تصدير عالمين",
  "exportedWorlds_few": "تم تصدير {{count}} عوالم",
  "exportedWorlds_many": "تم تصدير {{count}} عالمًا",
  "exportedWorlds_other": "تم تصدير {{count}} عالم",
  "removedWorld": "تمت إزالة العالم \"{{name}}\"",
  "failedRemoveWorld": "تعذّرت إزالة العالم: {{error}}",
  "removedWorlds_zero": "لم يُزَل أي عالم",
  "removedWorlds_one": "تمت إزالة عالم واحد",
  "removedWorlds_two": "تمت إزالة عالمين",
  "removedWorlds_few": "تمت إزالة {{count}} عوالم",
  "removedWorlds_many": "تمت إزالة {{count}} عالمًا",
  "removedWorlds_other": "تمت إزالة {{count}} عالم",
  "failedRemoveWorlds_zero": "تعذّرت إزالة {{count}} عالم",
  "failedRemoveWorlds_one": "تعذّرت إزالة عالم واحد",
  "failedRemoveWorlds_two": "تعذّرت إزالة عالمين",
  "failedRemoveWorlds_few": "تعذّرت إزالة {{count}} عوالم",
  "failedRemoveWorlds_many": "تعذّرت إزالة {{count}} عالمًا",
  "failedRemoveWorlds_other": "تعذّرت إزالة {{count}} عالم",
  "noValidFiles": "لم يُعثر على ملفات أو مجلدات إضافات صالحة. المدعوم: ‎.mcpack و‎.mcaddon و‎.mcworld و‎.mctemplate و‎.zip أو المجلدات",
  "unableToReadDroppedFiles": "تعذّرت قراءة مسارات الملفات المُفلتة. يُرجى النقر للاستعراض بدلًا من ذلك.",
  "profileCreated": "تم إنشاء الملف الشخصي \"{{name}}\"",
  "profileSaved": "تم حفظ الملف الشخصي \"{{name}}\"",
  "failedSaveProfile": "تعذّر حفظ الملف الشخصي: {{error}}",
  "duplicatedProfile": "تم التكرار باسم \"{{name}}\"",
  "failedDuplicateProfile": "تعذّر تكرار الملف الشخصي: {{error}}",
  "profileDeleted": "تم حذف الملف الشخصي \"{{name}}\"",
  "failedDeleteProfile": "تعذّر حذف الملف الشخصي: {{error}}",
  "failedApplyProfile": "تعذّر تطبيق الملف الشخصي: {{error}}",
  "failedRefreshProfiles": "تعذّر تحديث الملفات الشخصية: {{error}}",
  "backupNoItemsChosen": "اختر عنصرًا واحدًا على الأقل للنسخ.",
  "backupScopeMinRequired": "يجب أن تبقى فئة نسخ واحدة على الأقل محددة",
  "byosBackupDone": "اكتمل النسخ الاحتياطي.",
  "byosBackupNotRun": "لم يُنفَّذ النسخ الاحتياطي: {{message}}",
  "byosBackupPartial": "انتهى النسخ، لكن تعذّر رفع بعض الملفات. ستُعاد محاولتها في المرة القادمة.",
  "byosBackupUpToDate": "لا يوجد جديد للنسخ. نسختك محدّثة بالفعل.",
  "byosSwitchBlockedWhileRunning": "يجري نسخ أو استعادة. انتظر حتى ينتهي قبل تبديل المزوّد.",
  "failedDisconnectProvider": "تعذّر فصل المزوّد: {{error}}",
  "failedFetchBackupStatus": "تعذّر جلب حالة النسخ الاحتياطي: {{error}}",
  "errorWithText": "خطأ: {{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "اكتمل التحديث!",
  "checking": "جارٍ البحث عن تحديثات…",
  "available": "يتوفر تحديث (v{{version}})",
  "downloading": "جارٍ التنزيل {{percent}}%",
  "readyToInstall": "جاهز لتثبيت v{{version}}",
  "failed": "فشل التحديث",
  "upToDate": "التطبيق محدَّث",
  "viewChangelog": "عرض سجل التغييرات",
  "restartToInstall": "أعد التشغيل للتثبيت",
  "downloadUpdate": "تنزيل التحديث",
  "checkForUpdates": "البحث عن تحديثات",
  "failedBanner": "تعذّر علينا البحث عن التحديثات أو تثبيتها. إذا كان هناك إصدار أحدث، فيُرجى تثبيته من الموقع الإلكتروني.",
  "openWebsite": "فتح الموقع الإلكتروني",
  "dismiss": "تجاهل"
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

export const days = {
  "sunday": "الأحد",
  "monday": "الاثنين",
  "tuesday": "الثلاثاء",
  "wednesday": "الأربعاء",
  "thursday": "الخميس",
  "friday": "الجمعة",
  "saturday": "السبت"
} satisfies TranslationTree;

export const type = {
  "resource": "مورد",
  "behavior": "سلوك",
  "skin": "سكن",
  "world": "عالم",
  "resourcePack": "حزمة موارد",
  "behaviorPack": "حزمة سلوك"
} satisfies TranslationTree;

export const stat = {
  "addons": "الإضافات",
  "resourcePacks": "حزم الموارد",
  "behaviorPacks": "حزم السلوك",
  "worlds": "العوالم",
  "totalSize": "الحجم الإجمالي",
  "days": "اليوم {{count}}",
  "inGameDay": "اليوم داخل اللعبة",
  "lastPlayedAgo": "آخر لعب {{when}}"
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
  "noItemsYetDesc": "ثبّت بعض الإضافات أو أنشئ عوالم لتظهر هنا.",
  "addonScanFailed": "تعذّر تحميل إضافاتك",
  "addonScanFailedDesc": "حدث خطأ أثناء الفحص. تحقّق من مسار Minecraft في الإعدادات ثم أعد المحاولة.",
  "noMatchingAddons": "لا توجد إضافات مطابقة",
  "tryDifferentSearch": "جرّب كلمة بحث مختلفة.",
  "noAddonsFound": "لم يُعثر على إضافات",
  "noAddonsFoundDesc": "ثبّت بعض الإضافات من صفحة التثبيت، أو تحقّق من مسار Minecraft في الإعدادات.",
  "noWorldsFound": "لم يُعثر على عوالم",
  "noWorldsFoundDesc": "أنشئ عالمًا في Minecraft، أو تحقق من مسار Minecraft في الإعدادات.",
  "noMatchingWorlds": "لا توجد عوالم مطابقة",
  "noPacksFound": "لم يُعثر على حزم",
  "noPacksFoundDesc": "ثبّت الحزم من صفحة التثبيت أولًا.",
  "noPacksMatch": "لا توجد حزم مطابقة",
  "tryAdjustingFilters": "جرّب تعديل عوامل التصفية.",
  "noProfilesYet": "لا توجد ملفات شخصية بعد",
  "clickNewProfile": "انقر على \"جديد\" لإنشاء ملف شخصي.",
  "noProfilesMatch": "لا توجد ملفات شخصية مطابقة",
  "noPacksAdded": "لم تُضف أي حزم بعد. انقر على \"إضافة حزم\" لتضمين حزم الموارد والسلوك.",
  "noProfileSelected": "لم يُحدَّد ملف شخصي",
  "noProfileSelectedDesc": "اختر ملفًا شخصيًا من القائمة، أو أنشئ ملفًا جديدًا لتجميع حزم الموارد والسلوك معًا.",
  "createWorldFirst": "أنشئ عالمًا أولًا."
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "تصغير",
  "maximize": "تكبير",
  "close": "إغلاق",
  "clickToViewDetails": "انقر لعرض التفاصيل",
  "selectMultipleAddons": "تحديد عدة إضافات",
  "exitSelectionMode": "الخروج من وضع التحديد",
  "dismissFromCloud": "تجاهل من السحابة",
  "protectedInBackup": "محمي بالنسخ الاحتياطي",
  "exportSelected": "تصدير المحدد",
  "deleteSelected": "حذف المحدد",
  "memoryTier": "مستوى الذاكرة",
  "clickToCopy": "انقر للنسخ",
  "selectMultipleWorlds": "تحديد عدة عوالم",
  "exitSelectionModeWorlds": "الخروج من وضع التحديد",
  "editUsername": "تعديل اسم المستخدم",
  "saveUsername": "حفظ اسم المستخدم"
} satisfies TranslationTree;

export const tabs = {
  "all": "الكل",
  "addons": "الإضافات",
  "resourcePacks": "حزم الموارد",
  "behaviorPacks": "حزم السلوك"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "صفحة {{page}} غير جاهزة بعد",
  "notBuiltDesc": "هذا الجزء من Tessaline لا يزال قيد الإنشاء، وسيظهر هنا في إصدار لاحق.",
  "account": "الحساب",
  "loadFailed": "تعذّر تحميل هذه الصفحة",
  "addonsTitle": "الإضافات",
  "addonsSubtitle": "تصفّح إضافاتك المثبتة وأدِرها",
  "worldsTitle": "العوالم",
  "worldsSubtitle": "تصفّح عوالم Minecraft Bedrock وأدِرها",
  "profilesTitle": "الملفات الشخصية"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "بحث",
  "addonsTab": "البحث في الإضافات",
  "resourcePacks": "البحث في حزم الموارد",
  "behaviorPacks": "البحث في حزم السلوك",
  "worlds": "ابحث في العوالم...",
  "packs": "ابحث في الحزم...",
  "filterFiles": "تصفية الملفات...",
  "profiles": "ابحث في الملفات الشخصية..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "استعراض المحتوى",
  "fileCount_zero": "لا توجد ملفات",
  "fileCount_one": "ملف واحد",
  "fileCount_two": "ملفان",
  "fileCount_few": "{{count}} ملفات",
  "fileCount_many": "{{count}} ملفًا",
  "fileCount_other": "{{count}} ملف",
  "truncated": "· عرض أول 10,000 إدخال",
  "loading": "جارٍ تحميل المحتوى…",
  "openFolder": "فتح المجلد",
  "openFile": "فتح",
  "closePreview": "إغلاق المعاينة",
  "expandAll": "توسيع الكل",
  "collapseAll": "طي الكل",
  "emptyFolder": "مجلد هذه الإضافة فارغ.",
  "couldNotRead": "تعذّرت قراءة محتوى الإضافة.",
  "noFilesMatch": "لا توجد ملفات تطابق \"{{search}}\"",
  "noPreview": "لا تتوفر معاينة لهذا الملف.",
  "linesCount_zero": "لا توجد أسطر",
  "linesCount_one": "سطر واحد",
  "linesCount_two": "سطران",
  "linesCount_few": "{{count}} أسطر",
  "linesCount_many": "{{count}} سطرًا",
  "linesCount_other": "{{count}} سطر",
  "previewTruncated": "تم اقتطاع المعاينة: حجم الملف أكبر من 512 كيلوبايت.",
  "formatCode": "تنسيق الشيفرة",
  "showRaw": "عرض المصدر الأصلي",
  "findInCode": "البحث في الشيفرة (Ctrl+F)",
  "findPlaceholder": "البحث في الملف…",
  "noMatches": "لا توجد نتائج",
  "previousMatch": "النتيجة السابقة (Shift+Enter)",
  "nextMatch": "النتيجة التالية (Enter)",
  "wrap": "تفعيل التفاف الأسطر",
  "unwrap": "تعطيل التفاف الأسطر",
  "copyCode": "نسخ الشيفرة",
  "copied": "تم النسخ!"
} satisfies TranslationTree;

export const badge = {
  "dev": "تطوير",
  "addon": "إضافة",
  "rpBp": "موارد + سلوك",
  "rpAndBp": "حزمة موارد + حزمة سلوك",
  "typePack": "حزمة {{type}}",
  "cloudOnly": "في السحابة فقط",
  "notInstalled": "غير مثبّت على هذا الجهاز",
  "partiallyInstalled": "مثبّت جزئيًا",
  "partOfAddon": "جزء من إضافة",
  "resourcePackShort": "موارد",
  "behaviorPackShort": "سلوك",
  "verified": "موثّق",
  "unverified": "غير موثّق"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "لا يوجد وصف",
  "noDescriptionAvailable": "لا يتوفر وصف.",
  "profileName": "مثال: تحسينات البقاء، إعداد PvP...",
  "profileDescription": "صِف الغرض من هذا الملف الشخصي...",
  "yourName": "اسمك",
  "username": "اسم_المستخدم",
  "email": "you@example.com",
  "password": "8 أحرف على الأقل",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} أو اسم المستخدم",
  "yourPassword": "كلمة مرورك",
  "digitCode": "رمز من 6 أرقام",
  "newPassword": "8 أحرف على الأقل",
  "currentPassword": "كلمة مرورك الحالية",
  "enterCode": "أدخل الرمز"
} satisfies TranslationTree;

export const metadata = {
  "created": "تاريخ الإنشاء: {{date}}",
  "updated": "آخر تحديث: {{date}}"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v",
  "size": "الحجم",
  "version": "الإصدار",
  "type": "النوع",
  "modified": "آخر تعديل",
  "pack": "الحزمة",
  "uuid": "UUID",
  "manifestFormat": "تنسيق البيان",
  "modules": "الوحدات",
  "authors": "المؤلفون",
  "license": "الترخيص",
  "homepage": "الموقع",
  "generatedWith": "أُنشئ باستخدام",
  "packScope": "نطاق الحزمة",
  "seed": "البذرة",
  "worldType": "نوع العالم",
  "folderName": "اسم المجلد",
  "gameVersion": "إصدار اللعبة",
  "baseGameVersion": "إصدار اللعبة الأساسي",
  "experiments": "التجارب",
  "loadedInCreative": "فُتح في الوضع الإبداعي",
  "inGameTime": "الوقت داخل اللعبة",
  "lastPlayed": "آخر لعب"
} satisfies TranslationTree;

export const detail = {
  "linkedWith": "مرتبطة بـ {{name}} ({{type}})",
  "cloudOnlyInfo": "هذه الحزمة موجودة في بياناتك الوصفية السحابية لكنها غير مثبتة على هذا الجهاز.",
  "minecraftVersion": "Minecraft",
  "minecraftVersionValue": "{{version}} أو أحدث",
  "modifiedAgo": "عُدّلت {{time}}",
  "subpacks": "الحزم الفرعية ({{count}})",
  "usedInWorlds": "مستخدمة في {{count}} عوالم",
  "usedInWorlds_zero": "غير مستخدمة في أي عالم",
  "usedInWorlds_one": "مستخدمة في عالم واحد",
  "usedInWorlds_two": "مستخدمة في عالمين",
  "usedInWorlds_few": "مستخدمة في {{count}} عوالم",
  "usedInWorlds_many": "مستخدمة في {{count}} عالمًا",
  "usedInWorlds_other": "مستخدمة في {{count}} عالم",
  "notActiveInWorlds": "غير مفعّلة حاليًا في أي عالم.",
  "activeInGlobalResources": "هذه الحزمة مفعّلة في الموارد العامة"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "التفاصيل التقنية",
  "gameMode": "وضع اللعب",
  "difficulty": "الصعوبة",
  "requireResourcePacks": "اشتراط حزم الموارد",
  "spawnX": "نقطة الظهور X",
  "spawnY": "نقطة الظهور Y",
  "spawnZ": "نقطة الظهور Z",
  "cheatsEnabled": "الغش مُفعّل",
  "worldSettings": "إعدادات العالم",
  "gameRules": "قواعد اللعبة",
  "cheats": "الغش",
  "achievements": "الإنجازات",
  "generatorOld": "قديم",
  "generatorInfinite": "لا نهائي",
  "generatorFlat": "مسطّح",
  "generatorUnknown": "غير معروف",
  "experimentsCount": "مُفعّلة: {{count}}",
  "experimentsNone": "لا شيء",
  "activePacks": "الحزم النشطة ({{count}})",
  "managePacks": "إضافة حزم إلى هذا العالم أو إزالتها منه",
  "noActivePacks": "لا توجد حزم نشطة",
  "rpCount_zero": "🎨 {{count}} موارد",
  "rpCount_one": "🎨 {{count}} موارد",
  "rpCount_two": "🎨 {{count}} موارد",
  "rpCount_few": "🎨 {{count}} موارد",
  "rpCount_many": "🎨 {{count}} موارد",
  "rpCount_other": "🎨 {{count}} موارد",
  "bpCount_zero": "⚙️ {{count}} سلوك",
  "bpCount_one": "⚙️ {{count}} سلوك",
  "bpCount_two": "⚙️ {{count}} سلوك",
  "bpCount_few": "⚙️ {{count}} سلوك",
  "bpCount_many": "⚙️ {{count}} سلوك",
  "bpCount_other": "⚙️ {{count}} سلوك",
  "achievementsDisabled": "الإنجازات معطّلة",
  "achievementsEnabled": "الإنجازات مُفعّلة",
  "basic": "أساسي",
  "worldName": "اسم العالم",
  "myWorldOptional": "عالمي (اختياري)",
  "myWorldDefault": "عالمي",
  "seed": "البذرة",
  "random": "عشوائي",
  "worldType": "نوع العالم",
  "gameplay": "اللعب",
  "options": "الخيارات",
  "enableCheats": "تفعيل الغش",
  "showCoordinates": "إظهار الإحداثيات",
  "startWithMap": "البدء بخريطة",
  "bonusChest": "صندوق المكافأة"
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
  "removeDirectoryWarning": "إيقاف فحص {{path}}؟ لن يُحذف أي شيء من المجلد.",
  "removeAddonTitle": "إزالة الإضافة",
  "dismissCloudAddonTitle": "تجاهل الإضافة السحابية",
  "removeAddonBody": "هل تريد بالتأكيد إزالة \"{{name}}\"؟ ستُنقل ملفات الحزمة إلى سلة المحذوفات.",
  "dismissCloudAddonBody": "هل تريد بالتأكيد تجاهل \"{{name}}\"؟ ستُزال بطاقة البيانات الوصفية من سحابتك دون المساس بالملفات المحلية.",
  "dismissBothCloudBody": "هل تريد بالتأكيد تجاهل \"{{name}}\" من السحابة وإزالة الحزم المحلية؟ ستُزال بطاقة البيانات الوصفية من سحابتك وتُنقل ملفات الحزمة إلى سلة المحذوفات.",
  "removeDismissMixedBody": "هل تريد بالتأكيد إزالة العناصر المحددة أو تجاهلها؟ ستُنقل الملفات المحلية إلى سلة المحذوفات وتُزال إدخالات البيانات الوصفية السحابية.",
  "removeBothLocalBody": "هل تريد بالتأكيد إزالة الحزمتين المحليتين لـ \"{{name}}\"؟ ستُنقل ملفات الحزمة إلى سلة المحذوفات.",
  "removeAddonsTitle_zero": "إزالة الإضافات",
  "removeAddonsTitle_one": "إزالة إضافة واحدة",
  "removeAddonsTitle_two": "إزالة إضافتين",
  "removeAddonsTitle_few": "إزالة {{count}} إضافات",
  "removeAddonsTitle_many": "إزالة {{count}} إضافة",
  "removeAddonsTitle_other": "إزالة {{count}} إضافة",
  "bulkRemoveBody_zero": "لم تحدد أي إضافة للإزالة.",
  "bulkRemoveBody_one": "هل تريد بالتأكيد إزالة إضافة واحدة؟ ستُنقل كل ملفات الإضافات المحددة إلى سلة المحذوفات.",
  "bulkRemoveBody_two": "هل تريد بالتأكيد إزالة إضافتين؟ ستُنقل كل ملفات الإضافات المحددة إلى سلة المحذوفات.",
  "bulkRemoveBody_few": "هل تريد بالتأكيد إزالة {{count}} إضافات؟ ستُنقل كل ملفات الإضافات المحددة إلى سلة المحذوفات.",
  "bulkRemoveBody_many": "هل تريد بالتأكيد إزالة {{count}} إضافة؟ ستُنقل كل ملفات الإضافات المحددة إلى سلة المحذوفات.",
  "bulkRemoveBody_other": "هل تريد بالتأكيد إزالة {{count}} إضافة؟ ستُنقل كل ملفات الإضافات المحددة إلى سلة المحذوفات.",
  "createNewWorld": "إنشاء عالم جديد",
  "manageWorldPacksTitle": "إدارة حزم العالم",
  "removeWorld": "إزالة العالم",
  "removeWorldBody": "هل تريد بالتأكيد إزالة <strong>{{name}}</strong>؟ ستُنقل ملفات العالم إلى سلة المحذوفات.",
  "removeWorlds_zero": "إزالة {{count}} عالم",
  "removeWorlds_one": "إزالة عالم واحد",
  "removeWorlds_two": "إزالة عالمين",
  "removeWorlds_few": "إزالة {{count}} عوالم",
  "removeWorlds_many": "إزالة {{count}} عالمًا",
  "removeWorlds_other": "إزالة {{count}} عالم",
  "removeWorldsBody_zero": "هل تريد بالتأكيد إزالة <strong>{{count}} عالم</strong>؟ ستُنقل كل ملفات العوالم المحددة إلى سلة المحذوفات.",
  "removeWorldsBody_one": "هل تريد بالتأكيد إزالة <strong>عالم واحد</strong>؟ ستُنقل كل ملفات العالم المحدد إلى سلة المحذوفات.",
  "removeWorldsBody_two": "هل تريد بالتأكيد إزالة <strong>عالمين</strong>؟ ستُنقل كل ملفات العالمين المحددين إلى سلة المحذوفات.",
  "removeWorldsBody_few": "هل تريد بالتأكيد إزالة <strong>{{count}} عوالم</strong>؟ ستُنقل كل ملفات العوالم المحددة إلى سلة المحذوفات.",
  "removeWorldsBody_many": "هل تريد بالتأكيد إزالة <strong>{{count}} عالمًا</strong>؟ ستُنقل كل ملفات العوالم المحددة إلى سلة المحذوفات.",
  "removeWorldsBody_other": "هل تريد بالتأكيد إزالة <strong>{{count}} عالم</strong>؟ ستُنقل كل ملفات العوالم المحددة إلى سلة المحذوفات.",
  "deleteProfileTitle": "حذف الملف الشخصي",
  "deleteProfileBody": "هل تريد بالتأكيد حذف {{name}}؟ لا يمكن التراجع عن ذلك.",
  "applyProfileTitle": "تطبيق الملف الشخصي على عالم",
  "applyProfileBody": "طبِّق {{name}} على عالم. سيؤدي ذلك إلى استبدال حزم الموارد والسلوك الحالية في العالم.",
  "applyProfileSummary": "سيتم تطبيق: حزم الموارد {{rpCount}}، حزم السلوك {{bpCount}}.",
  "missingPacksTitle": "بعض الحزم غير مثبتة",
  "missingPacksBody": "يحتوي {{name}} على حزم غير مثبتة على هذا الكمبيوتر. إذا تابعت، فستُطبَّق الحزم المثبتة فقط على العالم.",
  "addPacksTitle": "إضافة حزم إلى الملف الشخصي",
  "disconnectProvider": "فصل {{provider}}",
  "disconnectProviderDesc": "هل تريد فصل {{provider}} على جميع الأجهزة المسجّل دخولها؟ ستبقى النسخ السحابية ما لم تختر حذفها أدناه.",
  "switchProvider": "التبديل إلى {{provider}}",
  "switchProviderConfirm": "تبديل المزوّد",
  "switchProviderDesc": "التبديل من {{oldProvider}} إلى {{newProvider}} سيفصل {{oldProvider}} ويبدأ نسخك من جديد على {{newProvider}}. تبقى نسخك الحالية في {{oldProvider}} كما هي ما لم تحذفها أدناه. يغيّر هذا الاتصال على جميع الأجهزة المسجّل دخولها.",
  "switchProviderDeleteRemote": "احذف أيضًا نسخ Tessaline الخاصة بي على {{provider}}"
} satisfies TranslationTree;

export const bulk = {
  "selected": "المحدد: {{count}}",
  "noneSelected": "لا شيء محدد",
  "exportSelected": "تصدير العوالم المحددة إلى مجلد",
  "deleteSelected": "حذف العوالم المحددة"
} satisfies TranslationTree;

export const sort = {
  "date": "التاريخ",
  "size": "الحجم",
  "name": "الاسم",
  "newestFirst": "الأحدث أولًا",
  "oldestFirst": "الأقدم أولًا",
  "largestFirst": "الأكبر أولًا",
  "smallestFirst": "الأصغر أولًا",
  "aToZ": "أ → ي",
  "zToA": "ي → أ",
  "prefix": "الترتيب: ",
  "newest": "الأحدث",
  "oldest": "الأقدم",
  "largest": "الأكبر",
  "smallest": "الأصغر"
} satisfies TranslationTree;

export const gameMode = {
  "survival": "البقاء",
  "creative": "الإبداعي",
  "adventure": "المغامرة",
  "spectator": "المتفرج",
  "hardcore": "المتشدد"
} satisfies TranslationTree;

export const difficulty = {
  "peaceful": "سلمي",
  "easy": "سهل",
  "normal": "عادي",
  "hard": "صعب"
} satisfies TranslationTree;

export const gameRules = {
  "groupGeneral": "إعدادات العالم العامة",
  "groupSpawn": "نقطة ظهور العالم",
  "groupPlayer": "اللاعب واللعب",
  "groupCombat": "القتال والضرر",
  "groupEnvironment": "آليات العالم والبيئة",
  "groupCheatsMaster": "التحكم الرئيسي",
  "groupCycles": "البيئة والدورات",
  "groupCommands": "اللعب والأوامر",
  "groupAdvanced": "معلمات متقدمة",
  "showCoordinates": "إظهار الإحداثيات",
  "immediateRespawn": "الظهور الفوري",
  "pvp": "النيران الصديقة",
  "fallDamage": "ضرر السقوط",
  "fireDamage": "ضرر النار",
  "drowningDamage": "ضرر الغرق",
  "fireSpreads": "انتشار النار",
  "tntExplodes": "انفجار الديناميت",
  "mobLoot": "غنائم المخلوقات",
  "naturalRegeneration": "التجدد الطبيعي",
  "tileDrops": "إسقاط الكتل",
  "respawnBlocksExplode": "انفجار كتل الظهور",
  "daylightCycle": "دورة النهار والليل",
  "weatherCycle": "دورة الطقس",
  "mobSpawning": "ظهور المخلوقات",
  "mobGriefing": "تخريب المخلوقات",
  "entityDrops": "إسقاطات الكيانات",
  "keepInventory": "الاحتفاظ بالمخزون",
  "commandBlocks": "كتل الأوامر",
  "educationFeatures": "ميزات Minecraft Education",
  "randomTickSpeed": "سرعة النبضات العشوائية",
  "max4096": "الحد الأقصى 4096"
} satisfies TranslationTree;

export const warning = {
  "achievementsDisabled": "سيتم تعطيل الإنجازات",
  "achievementsDisabledCreative": "التبديل إلى الوضع الإبداعي يعطّل الإنجازات في هذا العالم نهائيًا.",
  "achievementsDisabledCheats": "تفعيل الغش يعطّل الإنجازات في هذا العالم نهائيًا."
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "لا يمكن أن يتجاوز اسم العالم 50 حرفًا.",
  "worldNameChars": "يحتوي اسم العالم على أحرف غير صالحة.",
  "profileNameRequired": "اسم الملف الشخصي مطلوب"
} satisfies TranslationTree;

export const status = {
  "unsaved": "غير محفوظ",
  "unsavedParen": "(غير محفوظ)",
  "installed": "مثبتة",
  "missing": "مفقودة",
  "verified": "موثّق",
  "notVerified": "غير موثّق: ابحث عن بريد التحقق في صندوق الوارد.",
  "unsavedChanges": "لديك تغييرات غير محفوظة"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "أيقونة الملف الشخصي",
  "profileName": "اسم الملف الشخصي",
  "description": "الوصف",
  "optional": "(اختياري)",
  "packs": "الحزم",
  "displayName": "الاسم المعروض",
  "username": "اسم المستخدم",
  "email": "البريد الإلكتروني",
  "password": "كلمة المرور",
  "emailOrUsername": "البريد الإلكتروني أو اسم المستخدم",
  "emailAddress": "عنوان البريد الإلكتروني",
  "verificationCode": "رمز التحقق",
  "newPassword": "كلمة المرور الجديدة",
  "currentPassword": "كلمة المرور الحالية",
  "emailVerificationCode": "رمز التحقق من البريد",
  "privateProfile": "ملف شخصي خاص",
  "privateProfileDesc": "أنت وحدك من يمكنه رؤية بيانات ملفك الشخصي"
} satisfies TranslationTree;

export const packType = {
  "resource": "موارد",
  "behavior": "سلوك",
  "other": "أخرى",
  "dev": "تطوير",
  "addonRpBp": "إضافة · موارد + سلوك",
  "addonDev": "إضافة · موارد + سلوك · تطوير"
} satisfies TranslationTree;

export const pack = {
  "resourcePackVersion": "حزمة موارد · v{{version}}",
  "behaviorPackVersion": "حزمة سلوك · v{{version}}"
} satisfies TranslationTree;

export const profile = {
  "packCount_zero": "لا حزم",
  "packCount_one": "حزمة واحدة",
  "packCount_two": "حزمتان",
  "packCount_few": "{{count}} حزم",
  "packCount_many": "{{count}} حزمة",
  "packCount_other": "{{count}} حزمة",
  "packCounts": "موارد: {{resource}} · سلوك: {{behavior}}"
} satisfies TranslationTree;

export const dangerZone = {
  "deleteProfileDesc": "إزالة هذا الملف الشخصي نهائيًا. لا تتأثر الحزم المثبتة والعوالم."
} satisfies TranslationTree;

export const packPicker = {
  "selectionCount": "{{checked}} محدد · {{shown}} معروض"
} satisfies TranslationTree;

export const units = {
  "bytes": " B",
  "kilobytes": " KB",
  "megabytes": " MB",
  "gigabytes": " GB"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "يمكن تجاهل البيانات الوصفية السحابية لحزم الموارد أو السلوك فقط.",
  "authNotConfigured": "تسجيل الدخول غير مُعد",
  "authConfigDesc": "اضبط MAIN_VITE_SUPABASE_URL و MAIN_VITE_SUPABASE_PUBLISHABLE_KEY في ملف .env لديك.",
  "allFieldsRequired": "جميع الحقول مطلوبة.",
  "emailPasswordRequired": "البريد الإلكتروني وكلمة المرور مطلوبان.",
  "enterEmailAddress": "أدخل عنوان بريد إلكتروني",
  "fillRequiredFields": "يرجى ملء جميع الحقول المطلوبة.",
  "noAccountEmail": "لا يوجد عنوان بريد إلكتروني مرتبط بهذا الحساب.",
  "verificationCodeRequired": "رمز التحقق مطلوب.",
  "currentPasswordRequired": "كلمة المرور الحالية مطلوبة.",
  "newPasswordRequired": "كلمة المرور الجديدة مطلوبة.",
  "usernameRequired": "اسم المستخدم مطلوب.",
  "usernameSpaces": "لا يمكن أن يحتوي اسم المستخدم على مسافات.",
  "usernameLength": "يجب أن يتكون اسم المستخدم من {{min}} إلى {{max}} حرفًا.",
  "usernameChars": "يمكن أن يحتوي اسم المستخدم على الحروف اللاتينية والأرقام والشرطات السفلية والشرطات فقط.",
  "displayNameRequired": "الاسم المعروض مطلوب.",
  "displayNameLength": "يجب أن يكون طول الاسم المعروض بين {{min}} و{{max}} حرفًا.",
  "emailRequired": "البريد الإلكتروني مطلوب.",
  "invalidEmail": "أدخل عنوان بريد إلكتروني صالحًا.",
  "passwordLength": "يجب ألا تقل كلمة المرور عن {{min}} أحرف.",
  "passwordLetter": "يجب أن تحتوي كلمة المرور على حرف واحد على الأقل.",
  "passwordNumber": "يجب أن تحتوي كلمة المرور على رقم واحد على الأقل.",
  "identifierRequired": "البريد الإلكتروني أو اسم المستخدم مطلوب.",
  "signInForBackupProvider": "سجّل الدخول إلى حسابك السحابي قبل ربط مزوّد للنسخ الاحتياطي."
} satisfies TranslationTree;

export const toggle = {
  "devPacks": "حزم التطوير"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const profileIcon = {
  "description": "تُنشأ أيقونة فريدة لهذا الملف الشخصي.",
  "regenerate": "إعادة الإنشاء"
} satisfies TranslationTree;

export const skins = {
  "title": "السكنات",
  "tabs": {
    "viewer": "العارض",
    "editor": "المحرر"
  },
  "toast": {
    "failedLoad": "تعذّر تحميل مكتبة السكنات: {{error}}"
  },
  "viewer": {
    "library": "مكتبة السكنات",
    "refresh": "تحديث المكتبة",
    "searchPlaceholder": "ابحث عن سكنات...",
    "clearSearch": "مسح البحث",
    "skinCount_zero": "لا توجد سكنات",
    "skinCount_one": "سكن واحد",
    "skinCount_two": "سكنان",
    "skinCount_few": "{{count}} سكنات",
    "skinCount_many": "{{count}} سكنًا",
    "skinCount_other": "{{count}} سكن",
    "devBadge": "تطوير",
    "noSkins": "لم يُعثر على سكنات",
    "noSkinsDesc": "ثبّت حزم سكنات للبدء",
    "noActiveSkin": "لم يتم اختيار سكن",
    "customSkins": "سكنات مخصصة",
    "edit": "تعديل السكن",
    "animations": "الحركات",
    "animationIdle": "وقوف",
    "animationWalk": "مشي",
    "animationRun": "جري",
    "animationWave": "تلويح",
    "modelSteve": "ستيف",
    "modelAlex": "أليكس",
    "modelClassicShort": "كلاسيكي",
    "modelSlimShort": "نحيف",
    "resetZoom": "إعادة تعيين التكبير",
    "bgDark": "داكن",
    "bgLight": "فاتح",
    "bgTransparent": "شفاف",
    "previewUnavailable": "المعاينة ثلاثية الأبعاد غير متاحة",
    "webglNotSupported": "هذا المتصفح لا يدعم WebGL",
    "failedLoad": "تعذّر تحميل السكن"
  },
  "editor": {
    "autosaveRecovered": "تمت استعادة تعديلات السكن غير المحفوظة",
    "save": "حفظ",
    "saveShortcut": "Ctrl+S",
    "saved": "تم حفظ السكن بنجاح",
    "saveError": "تعذّر حفظ السكن",
    "skinCreated": "تم إنشاء سكن جديد",
    "importError": "تعذّر استيراد السكن",
    "invalidFormat": "تنسيق سكن غير صالح. المطلوب PNG بحجم 64x64 أو 64x32.",
    "copySuffix": "نسخة",
    "undo": "تراجع",
    "redo": "إعادة",
    "grid": "إظهار الشبكة",
    "brushSizeValue": "الفرشاة: {{size}} بكسل",
    "checkerboardTheme": "سمة رقعة الشطرنج",
    "checkerboardLight": "فاتح",
    "checkerboardDark": "داكن",
    "unsavedChanges": "لديك تغييرات غير محفوظة",
    "unsavedChangesDesc": "هل تريد حفظ تغييراتك قبل المغادرة؟",
    "saveChanges": "حفظ التغييرات",
    "discardChanges": "تجاهل التغييرات",
    "tools": {
      "pencil": "قلم رصاص",
      "eraser": "ممحاة",
      "fill": "تعبئة",
      "picker": "منتقي الألوان",
      "pencilShortcut": "P",
      "eraserShortcut": "E",
      "fillShortcut": "G",
      "pickerShortcut": "I"
    },
    "colors": {
      "recent": "الألوان الأخيرة"
    },
    "bodyParts": {
      "previewTitle": "الأجزاء ثلاثية الأبعاد",
      "showAll": "إظهار الكل",
      "hidePart": "إخفاء {{part}}",
      "showPart": "إظهار {{part}}",
      "head": "الرأس",
      "body": "الجسم",
      "rightArm": "الذراع اليمنى",
      "leftArm": "الذراع اليسرى",
      "rightLeg": "الساق اليمنى",
      "leftLeg": "الساق اليسرى"
    },
    "region": {
      "face": {
        "top": "الأعلى",
        "bottom": "الأسفل",
        "right": "الجانب الأيمن",
        "left": "الجانب الأيسر",
        "front": "الأمام",
        "back": "الخلف"
      },
      "layer": {
        "base": "الطبقة الأساسية",
        "outer": "الطبقة الخارجية"
      },
      "unused": "منطقة غير مستخدمة (لا تظهر في اللعبة)"
    },
    "paintLayer": {
      "label": "طبقة الرسم",
      "auto": "تلقائي",
      "base": "أساسية",
      "outer": "خارجية",
      "autoHint": "يرسم على الطبقة التي تحت المؤشر ويبقى عليها طوال الضربة",
      "baseHint": "يرسم على الطبقة الأساسية فقط. تصبح الطبقة الخارجية باهتة لترى ما تحتها",
      "outerHint": "يرسم على الطبقة الخارجية فقط، بما في ذلك أماكنها الفارغة"
    },
    "view": {
      "view2d": "تخطيط ثنائي الأبعاد",
      "view3d": "تخطيط ثلاثي الأبعاد",
      "zoomIn": "تكبير",
      "zoomOut": "تصغير",
      "resetView": "إعادة تعيين العرض"
    },
    "templates": {
      "title": "القوالب",
      "blank": "فارغ",
      "steve": "ستيف",
      "alex": "أليكس"
    },
    "landing": {
      "title": "محرر السكنات",
      "subtitle": "أنشئ سكنات Minecraft واستوردها وعدّلها",
      "newSkin": "سكن جديد",
      "newSkinDesc": "ابدأ من لوحة فارغة أو من قالب",
      "openLibrary": "فتح من المكتبة",
      "openLibraryDesc": "عدّل سكنًا موجودًا في مكتبتك",
      "importFile": "استيراد من ملف",
      "importFileDesc": "استورد ملف PNG كسكن جديد",
      "recent": "فتح الأخيرة",
      "noRecent": "لا توجد سكنات حديثة. أنشئ سكنًا أو استورده للبدء.",
      "justNow": "الآن",
      "minutesAgo_zero": "قبل {{count}} دقيقة",
      "minutesAgo_one": "قبل دقيقة",
      "minutesAgo_two": "قبل دقيقتين",
      "minutesAgo_few": "قبل {{count}} دقائق",
      "minutesAgo_many": "قبل {{count}} دقيقة",
      "minutesAgo_other": "قبل {{count}} دقيقة",
      "hoursAgo_zero": "قبل {{count}} ساعة",
      "hoursAgo_one": "قبل ساعة",
      "hoursAgo_two": "قبل ساعتين",
      "hoursAgo_few": "قبل {{count}} ساعات",
      "hoursAgo_many": "قبل {{count}} ساعة",
      "hoursAgo_other": "قبل {{count}} ساعة",
      "daysAgo_zero": "قبل {{count}} يوم",
      "daysAgo_one": "قبل يوم",
      "daysAgo_two": "قبل يومين",
      "daysAgo_few": "قبل {{count}} أيام",
      "daysAgo_many": "قبل {{count}} يومًا",
      "daysAgo_other": "قبل {{count}} يوم",
      "searchPlaceholder": "ابحث عن سكنات...",
      "noSkinsInLibrary": "لم يُعثر على سكنات"
    },
    "newDialog": {
      "title": "سكن جديد",
      "nameLabel": "اسم السكن",
      "namePlaceholder": "سكن جديد",
      "create": "إنشاء",
      "blankDesc": "ابدأ من لوحة شفافة",
      "steveDesc": "استخدم قالب ستيف الأصلي",
      "alexDesc": "استخدم قالب أليكس الأصلي"
    },
    "saveAsDialog": {
      "title": "حفظ باسم",
      "nameLabel": "اسم السكن الجديد",
      "namePlaceholder": "نسخة من السكن",
      "save": "حفظ"
    },
    "fileMenu": {
      "label": "ملف",
      "newSkin": "سكن جديد",
      "openLibrary": "فتح من المكتبة",
      "importFile": "استيراد من ملف",
      "openRecent": "فتح الأخيرة",
      "save": "حفظ",
      "saveAs": "حفظ باسم",
      "saveAsPng": "حفظ بتنسيق PNG",
      "close": "إغلاق"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "جارٍ النسخ الاحتياطي {{percent}}%",
  "byosRestoring": "جارٍ الاستعادة {{percent}}%",
  "byosWorking": "جارٍ النسخ الاحتياطي…"
} satisfies TranslationTree;

export const install = {
  "title": "التثبيت",
  "subtitle": "ثبّت حزم الإضافات والعوالم والأشكال",
  "installing": "جارٍ التثبيت...",
  "installingDesc": "يجري فحص كل مصدر وتثبيت المحتوى الصالح فقط",
  "browseFiles": "استعراض الملفات",
  "browseFolders": "استعراض المجلدات",
  "dragDropTitle": "اسحب ملفات الإضافات أو مجلداتها وأفلتها",
  "dropFilesHere": "أفلت الملفات أو المجلدات هنا!",
  "clickToBrowse": "أو اختر ملفات أو مجلدات أدناه",
  "folderFormat": "مجلد",
  "installedCount_zero": "لم يُثبَّت أي هدف",
  "installedCount_one": "ثُبِّت هدف واحد",
  "installedCount_two": "ثُبِّت هدفان",
  "installedCount_few": "ثُبِّتت {{count}} أهداف",
  "installedCount_many": "ثُبِّت {{count}} هدفًا",
  "installedCount_other": "ثُبِّت {{count}} هدف",
  "filesNeedingAttention_zero": "دون ملفات تحتاج إلى انتباه",
  "filesNeedingAttention_one": "مع ملف واحد يحتاج إلى انتباه",
  "filesNeedingAttention_two": "مع ملفين يحتاجان إلى انتباه",
  "filesNeedingAttention_few": "مع {{count}} ملفات تحتاج إلى انتباه",
  "filesNeedingAttention_many": "مع {{count}} ملفًا يحتاج إلى انتباه",
  "filesNeedingAttention_other": "مع {{count}} ملف يحتاج إلى انتباه",
  "installationFailed": "فشل التثبيت.",
  "processLog": "سجل العمليات",
  "detailsShow": "التفاصيل",
  "detailsHide": "إخفاء التفاصيل",
  "kind": {
    "pack": "حزمة",
    "bundle": "مجموعة",
    "world": "عالم",
    "java_shader": "حزمة ظلال لإصدار Java",
    "java_resource_pack": "حزمة موارد لإصدار Java",
    "unknown": "غير معروف"
  },
  "action": {
    "installed": "مُثبَّت",
    "updated": "مُحدَّث",
    "downgraded": "مُخفَّض الإصدار",
    "reinstalled": "أُعيد تثبيته"
  },
  "status": {
    "installed": "مُثبَّت",
    "partial": "جزئي",
    "failed": "فشل"
  },
  "dependency": {
    "missing": "ثُبِّتت الحزمة، لكن تعذّر العثور على حزمة مرافقة مطلوبة أو أكثر. راجع صفحة التنزيل وثبّت كل الحزم المرافقة المطلوبة.",
    "missingBundle": "ثُبِّتت الحزم المتوفرة. تشير هذه المجموعة إلى حزمة مرافقة إضافية غير مضمّنة، لكن قد تعمل الإضافة بشكل طبيعي. إن لاحظت أي مشكلة فراجع صفحة التنزيل الأصلية أو تواصل مع المنشئ."
  },
  "javaResourcePack": "يبدو أن هذه حزمة موارد لإصدار Minecraft Java. لا يمكن لإصدار Bedrock تثبيت حزم موارد Java.",
  "report": {
    "button": "الإبلاغ عن مشكلة",
    "tooltip": "أرسل ملف البيان لهذه الإضافة والخطأ إلى المطوّر لإصلاحه. لا تُضمَّن أي مسارات ملفات أو بيانات شخصية.",
    "sending": "جارٍ الإرسال…",
    "sentShort": "تم الإبلاغ",
    "sent": "شكرًا! أُرسل بلاغك.",
    "failed": "تعذّر إرسال البلاغ."
  },
  "section": {
    "installedItems": "العناصر المثبّتة",
    "repairsApplied": "الإصلاحات المطبّقة",
    "needsAttention": "يحتاج إلى انتباه"
  },
  "repairs": {
    "extractedPacks_zero": "لم تُستخرج أي حزمة من هذا الملف",
    "extractedPacks_one": "استُخرجت حزمة واحدة من هذا الملف",
    "extractedPacks_two": "استُخرجت حزمتان من هذا الملف",
    "extractedPacks_few": "استُخرجت {{count}} حزم من هذا الملف",
    "extractedPacks_many": "استُخرجت {{count}} حزمة من هذا الملف",
    "extractedPacks_other": "استُخرجت {{count}} حزمة من هذا الملف"
  },
  "icon": {
    "missing": "هذه الحزمة بلا أيقونة",
    "suggest": "صنعنا لك واحدة. أضفها لاستخدامها في Minecraft.",
    "regenerate": "إنشاء أخرى",
    "save": "إضافة الأيقونة",
    "saving": "جارٍ الإضافة...",
    "saved": "أُضيفت الأيقونة إلى الحزمة.",
    "saveFailed": "تعذّرت إضافة الأيقونة: {{error}}"
  },
  "downgrade": {
    "title": "تثبيت إصدارات أقدم؟",
    "body": "ملف محدد واحد أو أكثر أقدم مما هو مثبّت بالفعل.",
    "confirm": "هل تريد تثبيت الإصدارات الأقدم على أي حال؟",
    "button": "تثبيت الإصدارات الأقدم",
    "cancelled": "أُلغي تثبيت الإصدارات الأقدم من الإضافات."
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "اكتشف إبداعات المجتمع ونزّلها",
  "searchPlaceholder": "ابحث في المشاريع...",
  "sortLabel": "ترتيب المشاريع",
  "categoryLabel": "فئات المشاريع",
  "sort": {
    "updated": "المحدّثة مؤخرًا",
    "newest": "الأحدث",
    "popular": "الأكثر شيوعًا",
    "random": "عشوائي"
  },
  "filters": {
    "all": "كل المشاريع",
    "addon": "إضافة",
    "texture": "حزمة خامات",
    "world": "عالم / قالب",
    "script": "نص برمجي / أداة",
    "skin": "حزمة أشكال"
  },
  "category": {
    "addon": "إضافة",
    "texture": "حزمة خامات",
    "world": "عالم/خريطة",
    "script": "نص برمجي",
    "skin": "شكل"
  },
  "by": "بواسطة",
  "connectionError": "تعذّر الاتصال بالمتجر عبر الإنترنت.",
  "connectionErrorDesc": "تعذّر الوصول إلى خدمة المتجر. تحقّق من اتصالك بالشبكة ثم حاول مجددًا.",
  "noProjects": "لم يُعثر على مشاريع",
  "noProjectsHint": "جرّب تعديل عوامل التصفية أو عبارة البحث.",
  "showingRange": "عرض {{first}}–{{last}} من أصل {{total}} مشروع",
  "backToBrowse": "العودة إلى التصفح",
  "getPack": "احصل على الحزمة",
  "tabs": {
    "description": "الوصف",
    "gallery": "المعرض والوسائط"
  },
  "noScreenshots": "لا توجد لقطات شاشة",
  "previousScreenshot": "اللقطة السابقة",
  "nextScreenshot": "اللقطة التالية",
  "projectInfo": "معلومات المشروع",
  "version": "الإصدار",
  "updated": "تاريخ التحديث",
  "installs": "عمليات التثبيت",
  "status": "الحالة",
  "verified": "موثّق",
  "getContent": "احصل على المحتوى",
  "downloadCurseforge": "التنزيل من CurseForge",
  "downloadMcpedl": "التنزيل من MCPEDL",
  "wiki": "الويكي / التوثيق",
  "sourceCode": "الشيفرة المصدرية"
} satisfies TranslationTree;

export const auth = {
  "createAccount": "أنشئ حسابك",
  "welcomeBack": "مرحبًا بعودتك",
  "signupSubtitle": "انضم إلى Tessaline لمزامنة ملفك الشخصي وإعداداتك.",
  "signinSubtitle": "سجّل الدخول للوصول إلى ملفك الشخصي وإعداداتك المحفوظة.",
  "createAccountTab": "إنشاء حساب",
  "signInTab": "تسجيل الدخول",
  "signUpWithGoogle": "التسجيل باستخدام Google",
  "signUpWithXbox": "التسجيل باستخدام Xbox",
  "signInWithGoogle": "تسجيل الدخول باستخدام Google",
  "signInWithXbox": "تسجيل الدخول باستخدام Xbox",
  "googleSignInBrowserOpened": "فُتحت نافذة متصفح لتسجيل الدخول عبر Google. أكمل تسجيل الدخول هناك ثم عد إلى هنا.",
  "googleSignInFailed": "تعذّر بدء تسجيل الدخول عبر Google.",
  "xboxSignInBrowserOpened": "فُتحت نافذة متصفح لتسجيل الدخول عبر Xbox. أكمل تسجيل الدخول هناك ثم عد إلى هنا.",
  "xboxSignInFailed": "تعذّر بدء تسجيل الدخول عبر Xbox.",
  "or": "أو",
  "passwordHint": "استخدم 8 أحرف على الأقل مع حرف واحد ورقم واحد.",
  "usernameHint": "من 3 إلى 24 حرفًا: حروف وأرقام و_ و-",
  "checkingUsername": "جارٍ التحقق من توفر اسم المستخدم...",
  "checkingError": "حدث خطأ أثناء التحقق من اسم المستخدم. يرجى المحاولة مرة أخرى.",
  "usernameAvailable": "اسم المستخدم متاح.",
  "usernameTaken": "اسم المستخدم هذا مستخدم بالفعل.",
  "accountCreated": "تم إنشاء الحساب",
  "verificationSent": "أرسلنا بريد تحقق إلى {{email}}. يمكنك التحقق بإدخال الرمز المكون من 6 أرقام أدناه أو بالنقر على الرابط في البريد.",
  "verificationOptions": "اختر أحد الخيارات أدناه للتحقق من حسابك.",
  "verificationCodeLabel": "رمز التحقق المكون من 6 أرقام",
  "verificationCodeHint": "أدخل الرمز الموجود في بريد التحقق.",
  "invalidVerificationCode": "يجب أن يتكون رمز التحقق من 6 أرقام بالضبط.",
  "noPendingVerification": "لم يُعثر على بريد تحقق معلّق. يرجى إنشاء حسابك مرة أخرى.",
  "enterVerificationCode": "أدخل رمز التحقق المكون من 6 أرقام من بريدك.",
  "preferEmailLink": "تفضّل استخدام الرابط في البريد؟ انقر عليه في صندوق الوارد ثم تابع هنا.",
  "checkEmailTitle": "تحقق من بريدك",
  "checkEmailLinkSent": "أرسلنا رابط تحقق إلى {{email}}. افتحه ثم عد إلى هنا لإكمال تسجيل الدخول.",
  "checkEmailLinkSentNoAddress": "أرسلنا رابط تحقق إلى بريدك. افتحه ثم عد إلى هنا لإكمال تسجيل الدخول.",
  "checkEmailAutoHint": "يتحقق Tessaline مرة أخرى عند عودتك إلى هذه النافذة. لم تجد البريد؟ ابحث في مجلد الرسائل غير المرغوب فيها.",
  "forgotPassword": "نسيت كلمة المرور؟",
  "forgotDesc": "أدخل بريدك الإلكتروني وسنرسل إليك رابطًا لإعادة تعيين كلمة المرور.",
  "resetLinkSent": "إذا كان هناك حساب يستخدم {{email}}، فقد أرسلنا إليه رابطًا لاختيار كلمة مرور جديدة. افتحه وعيّن كلمة المرور الجديدة ثم سجّل الدخول هنا.",
  "forgotCodeDesc": "أُرسل رمز تحقق إلى بريدك. أدخله أدناه مع كلمة المرور الجديدة.",
  "usernameEditHint": "انقر على تعديل لتغيير اسم المستخدم.",
  "usernameUnchanged": "لم يتغير اسم المستخدم.",
  "passwordMustBeDifferent": "يجب أن تختلف كلمة المرور الجديدة عن كلمة المرور الحالية.",
  "checkInbox": "ابحث في صندوق الوارد عن رمز إعادة المصادقة.",
  "verifyEmailBanner": "يرجى التحقق من عنوان بريدك الإلكتروني لفتح جميع الميزات.",
  "googleConnectedAs": "متصل باسم {{email}}",
  "googleConnected": "حساب Google متصل",
  "googleNotConnected": "غير متصل",
  "connectGoogle": "ربط Google",
  "googleConnectBrowserOpened": "فُتحت نافذة متصفح لربط Google. أكمل العملية هناك ثم عد إلى هنا.",
  "googleConnectFailed": "تعذّر بدء ربط حساب Google.",
  "xboxConnectedAs": "متصل باسم {{email}}",
  "xboxConnected": "حساب Xbox متصل",
  "xboxNotConnected": "غير متصل",
  "connectXbox": "ربط Xbox",
  "xboxConnectBrowserOpened": "فُتحت نافذة متصفح لربط Xbox. أكمل العملية هناك ثم عد إلى هنا.",
  "xboxConnectFailed": "تعذّر بدء ربط حساب Xbox."
} satisfies TranslationTree;

export const avatar = {
  "formatHint": "PNG وJPG وJPEG وWEBP · بحد أقصى 2 ميغابايت · تُقص ويُغيَّر حجمها إلى 512×512",
  "uploadCustom": "رفع صورة رمزية مخصصة",
  "customAvatarAlt": "صورة رمزية مخصصة",
  "custom": "مخصصة",
  "avatarAlt": "الصورة الرمزية"
} satisfies TranslationTree;

export const section = {
  "profile": "الملف الشخصي",
  "security": "الأمان",
  "avatar": "الصورة الرمزية",
  "avatarDesc": "استخدم صورة رمزية مدمجة أو ارفع صورة ملف شخصي خاصة بك",
  "identity": "الهوية",
  "privacy": "الخصوصية",
  "changePassword": "تغيير كلمة المرور",
  "changePasswordDesc": "أدخل كلمة المرور الحالية واختر كلمة جديدة ثم أكّد برمز يصلك بالبريد",
  "accountEmail": "بريد الحساب",
  "accountEmailDesc": "عنوان البريد الإلكتروني المرتبط بهذا الحساب",
  "googleAccount": "حساب Google",
  "googleAccountDesc": "اربط حساب Google لتسجيل دخول أسرع",
  "xboxAccount": "حساب Xbox",
  "xboxAccountDesc": "اربط حساب Xbox لتسجيل دخول أسرع"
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
