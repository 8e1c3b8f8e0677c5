// ru texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "Управление наборами, мирами и скинами Minecraft: Bedrock Edition"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "Главная",
  "addons": "Дополнения",
  "worlds": "Миры",
  "profiles": "Профили",
  "install": "Установка",
  "settings": "Настройки",
  "skins": "Скины",
  "marketplace": "Маркет"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "Запустить",
  "launching": "Запуск...",
  "running": "Запущено",
  "notInstalled": "Не установлено",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "Библиотека",
  "signIn": "Войти",
  "signInSubtitle": "Войдите в свою учётную запись",
  "marketplaceSubtitle": "Дополнения от сообщества",
  "backupNeedsAttention": "Облачная копия требует внимания"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google Диск",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "Пожалуйста, не закрывайте приложение ещё немного.",
        "checkingBackup": "Проверка выбранной копии перед восстановлением.",
        "cleaningUpRestore": "Очистка и завершение восстановления.",
        "countOf": "{{completed}} из {{total}}",
        "lookingForChanges": "Поиск изменений для синхронизации.",
        "puttingFilesBack": "Файлы возвращаются на место.",
        "restoringFiles": "Восстановление файлов: {{countText}}",
        "scanning": "Проверка элементов: {{countText}}",
        "sendingChanges": "Отправка изменённых файлов в облако.",
        "uploadingFiles": "Отправка файлов: {{countText}}",
        "wrappingUp": "Завершение и сохранение итогового состояния.",
        "writingSnapshot": "Запись сведений о версии копии."
      },
      "title": "Облачное резервное копирование",
      "description": "Сохраняйте копии миров, паков и скинов в собственном облачном хранилище.",
      "unavailableTitle": "Облачное резервное копирование недоступно",
      "health": {
        "reconnect": {
          "title": "Переподключите {{provider}}, чтобы продолжить копирование",
          "desc": "Доступ к вашей учётной записи {{provider}} истёк или был отозван. Существующие копии в безопасности. Переподключитесь один раз, и все устройства, где выполнен вход, снова смогут его использовать."
        },
        "off": {
          "title": "Облачное копирование выключено",
          "desc": "Ничего нового не копируется. Существующие копии остаются в {{provider}}."
        },
        "quota": {
          "title": "Хранилище {{provider}} заполнено",
          "desc": "Последнюю копию не удалось сохранить. Освободите место в {{provider}}, копируйте меньше или храните меньше точек копирования, затем повторите попытку."
        },
        "restoreAvailable": {
          "title": "Найдены копии, которых нет на этом компьютере",
          "desc": "В вашем {{provider}} есть миры или наборы, которых здесь нет. Восстановите их, чтобы вернуть."
        },
        "failing": {
          "title": "Последнее копирование не завершилось",
          "desc": "Причина: {{error}}",
          "retry": "Мы повторим попытку {{when}}."
        },
        "firstBackup": {
          "title": "Всё готово к первой копии",
          "desc": "Проверьте ниже, что будет копироваться, и запустите первую копию. Первая может занять время, если у вас большие миры."
        },
        "stale": {
          "title": "Последняя копия: {{time}}",
          "desc": "Уже давно ничего не копировалось. Оставляйте приложение открытым во время копирования или создайте копию сейчас."
        },
        "protected": {
          "title": "Ваше содержимое скопировано",
          "desc": "Последняя копия {{time}}, сохранена в {{provider}}.",
          "descNoDate": "Сохранено в {{provider}}."
        },
        "catchUpNote": "Если в это время приложение закрыто, копирование выполнится при следующем запуске.",
        "factItems": "Элементов в копии",
        "factLast": "Последняя копия",
        "factNext": "Следующая копия",
        "factPoints": "Точки копирования",
        "minecraftBlocksBackup": "Закройте Minecraft, чтобы создать копию. Копирование при открытой игре может сохранить недописанный мир.",
        "minecraftOpen": "Minecraft открыт. Копирование подождёт, пока вы его не закроете.",
        "never": "Никогда",
        "nextManual": "Только когда вы выберете «Создать копию сейчас»",
        "nextStartup": "При запуске приложения",
        "retryAt": "Повтор {{when}}",
        "startFirstBackup": "Создать первую копию",
        "turnOn": "Включить облачное копирование",
        "whenOn": "{{day}} в {{time}}",
        "whenToday": "сегодня в {{time}}",
        "whenTomorrow": "завтра в {{time}}"
      },
      "backupNow": "Создать копию сейчас",
      "backupVersions": "Хранимые точки копирования",
      "connected": "{{provider}} подключён.",
      "connectedWithEmail": "{{provider}} подключён ({{email}}).",
      "connection": "Подключение",
      "dismiss": "Скрыть",
      "enableByos": "Включить облачное копирование",
      "saved": "Сохранено",
      "storageCalculating": "Место, занятое копиями этого приложения: подсчёт...",
      "storageProvider": "Поставщик хранилища",
      "storageUnavailable": "Место, занятое копиями этого приложения: недоступно.",
      "storageUsed": "Место, занятое копиями этого приложения: {{bytes}}{{updating}}",
      "switchProviderDesc": "Копии сохраняются только у одного поставщика. Смена действует на всех устройствах, где выполнен вход.",
      "turnOffDesc": "Когда выключено, ничего нового не копируется. Существующие копии сохраняются.",
      "whatToBackup": "Что копировать",
      "whatToBackupDesc": "Выберите, какие виды содержимого и какие элементы попадают в копии.",
      "scopeKeepNote": "Если снять отметку с типа, новые копии для него не создаются. Уже сохранённые копии остаются, пока не устареют.",
      "retentionOptions": {
        "5": "5 точек копирования (минимум места в облаке)",
        "10": "10 точек копирования (рекомендуется)",
        "15": "15 точек копирования (самая длинная история)"
      },
      "retentionOptionsCustom_one": "{{count}} точка копирования",
      "retentionOptionsCustom_few": "{{count}} точки копирования",
      "retentionOptionsCustom_many": "{{count}} точек копирования",
      "retentionOptionsCustom_other": "{{count}} точки копирования",
      "retentionSpan": {
        "days_one": "При ежедневном копировании можно вернуться назад минимум на {{count}} день. Дни без изменений не расходуют точки копирования.",
        "days_few": "При ежедневном копировании можно вернуться назад минимум на {{count}} дня. Дни без изменений не расходуют точки копирования.",
        "days_many": "При ежедневном копировании можно вернуться назад минимум на {{count}} дней. Дни без изменений не расходуют точки копирования.",
        "days_other": "При ежедневном копировании можно вернуться назад минимум на {{count}} дня. Дни без изменений не расходуют точки копирования.",
        "weeks_one": "При еженедельном копировании можно вернуться назад минимум на {{count}} неделю. Недели без изменений не расходуют точки копирования.",
        "weeks_few": "При еженедельном копировании можно вернуться назад минимум на {{count}} недели. Недели без изменений не расходуют точки копирования.",
        "weeks_many": "При еженедельном копировании можно вернуться назад минимум на {{count}} недель. Недели без изменений не расходуют точки копирования.",
        "weeks_other": "При еженедельном копировании можно вернуться назад минимум на {{count}} недели. Недели без изменений не расходуют точки копирования.",
        "untimed": "Каждая копия, нашедшая изменения, расходует одну точку копирования. При достижении предела самая старая удаляется."
      },
      "account": {
        "resolving": "Загрузка подключения вашей учётной записи…",
        "unavailable": "Служба подключения недоступна. Ваши копии в безопасности; мы повторим попытку.",
        "migration_conflict": "На этом устройстве другое облачное подключение. Выберите, какое использовать.",
        "legacy_owner_required": "Подтвердите, что сохранённое на этом устройстве подключение принадлежит вашей учётной записи.",
        "disconnect_pending": "Отключение ожидает и будет повторено при появлении сети.",
        "description": "Подключение к хранилищу сохраняется в вашей учётной записи, поэтому им могут пользоваться все устройства, где выполнен вход.",
        "reconnect": "Переподключить {{provider}}",
        "replace": "Заменить подключение учётной записи",
        "replaceConfirm": "Заменить подключение на всех устройствах подключением этого устройства? Существующие копии сохранятся.",
        "retryDisconnect": "Повторить отключение",
        "saved": "Ваше подключение надёжно сохранено в учётной записи.",
        "useAccount": "Использовать подключение учётной записи",
        "associate": "Сохранить в этой учётной записи"
      },
      "setup": {
        "title": "Создавайте копии миров и наборов",
        "desc": "Tessaline сохраняет копии ваших миров, наборов и скинов в ваш собственный Google Drive или Dropbox. Файлы остаются в вашем хранилище, и их можно восстановить на этом или другом компьютере.",
        "step1": "Подключите хранилище",
        "step2": "Выберите, что копировать",
        "step3": "Создайте первую копию",
        "connectHint": "Подключить и войти"
      },
      "itemScope": {
        "modeLabel": "Что копировать",
        "everything": "Все элементы отмеченных типов",
        "everythingDesc": "Новые элементы этих типов копируются автоматически. Отдельные элементы можно пропустить.",
        "chosen": "Копировать только выбранные мной элементы",
        "chosenDesc": "Только выбранные вами элементы. Новые элементы не копируются, пока вы их не добавите.",
        "skippedTitle": "Пропущенные элементы",
        "skippedCount": "Пропущено: {{count}}",
        "skippedNone": "Ничего не пропускается.",
        "includedCount": "Включено по отдельности: {{count}}",
        "chooseSkipped": "Выбрать элементы для пропуска",
        "chosenTitle": "Выбранные элементы",
        "chosenCount": "Выбрано: {{count}}",
        "chosenNone": "Пока ничего не выбрано, поэтому ничего не будет скопировано.",
        "chooseItems": "Выбрать элементы",
        "typesLabel": "Типы для копирования",
        "typesLockedNote": "Типы действуют, когда копируются все элементы. При выборе элементов копируется только выбранное.",
        "localNote": "Выбранные и пропущенные элементы сохраняются только на этом компьютере.",
        "saveFailed": "Не удалось сохранить настройку.",
        "picker": {
          "titleSkip": "Выберите элементы для пропуска",
          "titleChoose": "Выберите элементы для копирования",
          "descSkip": "Отметьте то, что не нужно копировать. Всё остальное копируется, включая элементы, добавленные позже.",
          "descChoose": "Копируются только отмеченные элементы. Элементы, добавленные позже, не копируются, пока вы не отметите их здесь.",
          "dev": "Разработка",
          "empty": "На этом компьютере не найдено миров, наборов или скинов.",
          "keepNote": "Уже сохранённые копии пропущенных элементов остаются, пока не выйдут за пределы хранимых точек копирования.",
          "loadFailed": "Не удалось получить список элементов на этом компьютере: {{error}}",
          "loading": "Поиск ваших миров, наборов и скинов…",
          "needOne": "Отметьте хотя бы один элемент.",
          "noMatches": "Нет элементов, подходящих под запрос.",
          "search": "Поиск по названию",
          "skipNone": "Ничего не пропущено. Копируются все элементы: {{total}}.",
          "skipSummary": "Пропускается {{count}} из {{total}}",
          "skippedTag": "Пропущен",
          "summary": "Будет скопировано: {{count}} из {{total}}",
          "filter": {
            "all": "Все",
            "worlds": "Миры",
            "addons": "Аддоны",
            "resource": "Ресурсы",
            "behavior": "Поведение",
            "skins": "Скины"
          }
        }
      },
      "progress": {
        "backupInProgress": "Идёт копирование",
        "checkingFiles": "Проверка файлов",
        "finishingBackup": "Завершение копирования",
        "finishingRestore": "Завершение восстановления",
        "preparingRestore": "Подготовка восстановления",
        "restoreInProgress": "Идёт восстановление",
        "restoring": "Восстановление файлов",
        "saving": "Сохранение копии",
        "uploading": "Отправка изменённых файлов",
        "workingOnBackup": "Работа над копией"
      },
      "schedule": {
        "title": "Расписание и история",
        "desc": "Когда выполняется копирование и сколько точек копирования хранится.",
        "label": "Расписание",
        "manualOnly": "Только вручную",
        "daily": "Ежедневно",
        "weekly": "Еженедельно",
        "startupOnly": "Только при запуске",
        "dailyBackupTime": "Время ежедневной копии",
        "weeklyBackupDay": "День еженедельной копии",
        "weeklyBackupTime": "Время еженедельной копии"
      },
      "scope": {
        "worlds": "Миры",
        "resourcePacks": "Наборы ресурсов",
        "behaviorPacks": "Наборы поведения",
        "skins": "Скины",
        "includeDevPacks": "Включать наборы в разработке"
      }
    },
    "accountTitle": "Учётная запись",
    "accountDesc": "Учётная запись синхронизирует профили и настройки на всех ваших устройствах.",
    "accountUnavailableTitle": "Учётные записи недоступны",
    "signedInAs": "Вы вошли как {{name}}",
    "notSignedIn": "Вход не выполнен",
    "manageAccount": "Управление учётной записью",
    "syncMetadataTitle": "Облачная синхронизация (только метаданные)",
    "syncUnavailableTitle": "Облачная синхронизация недоступна",
    "sync": "Облачная синхронизация",
    "syncDesc": "Автоматически синхронизирует профили дополнений и метаданные паков с облачной учётной записью и загружает свежие данные при запуске приложения.",
    "signInToEnable": "Войдите, чтобы включить эту функцию.",
    "statusOnline": "Облако: в сети",
    "statusDisabled": "Облако: отключено",
    "uploading_one": "Отправка {{count}} изменения",
    "uploading_other": "Отправка изменений: {{count}}",
    "lastSynced": "Последняя синхронизация: {{date}}",
    "syncProfiles": "Синхронизировать профили дополнений",
    "syncProfilesDesc": "Резервное копирование и синхронизация профилей дополнений в облаке.",
    "syncPacks": "Синхронизировать паки",
    "syncPacksDesc": "Резервное копирование и синхронизация метаданных паков в облаке (дополнения, паки ресурсов и поведения).",
    "syncFrequency": "Частота синхронизации",
    "syncFrequencyDesc": "Выберите, когда приложение синхронизирует данные с облаком. При любом интервале синхронизация выполняется и при запуске.",
    "syncTrigger": {
      "onEachEdit": "При каждом изменении",
      "onStartupOnly": "Только при запуске",
      "every15m": "Каждые 15 минут",
      "every30m": "Каждые 30 минут",
      "every1h": "Каждый час",
      "every2h": "Каждые 2 часа"
    },
    "gate": {
      "title": "Войдите, чтобы пользоваться облаком",
      "description": "Войдите в учётную запись Tessaline, чтобы синхронизировать профили дополнений и метаданные паков между устройствами и настроить облачные резервные копии.",
      "signInButton": "Войти"
    },
    "uploading_few": "Отправка {{count}} изменений",
    "uploading_many": "Отправка {{count}} изменений"
  },
  "language": {
    "fallbackMessage": "Файл перевода не найден, используется английский",
    "failedChange": "Не удалось сменить язык",
    "title": "Язык",
    "description": "Язык интерфейса. Тексты паков и миров остаются на своём языке.",
    "systemOption": "Язык системы",
    "note": "Сообщения из файлов игры показываются как есть."
  },
  "title": "Настройки",
  "subtitle": "Настройте Tessaline под себя",
  "notAvailableInBuild": "Эта часть приложения пока недоступна в этой сборке.",
  "tabs": {
    "appearance": "Оформление",
    "installation": "Установка",
    "skinEditor": "Редактор скинов",
    "updates": "Обновления",
    "cloud": "Облако",
    "directories": "Папки",
    "language": "Язык",
    "about": "О программе"
  },
  "appearance": {
    "title": "Оформление",
    "description": "Выберите внешний вид интерфейса. Изменения применяются сразу.",
    "interfaceStyle": "Стиль интерфейса",
    "interfaceStyleDesc": "Общий вид приложения.",
    "workshop": "Мастерская",
    "classic": "Классика",
    "bedrock": "Bedrock",
    "accentColor": "Акцентный цвет",
    "accentColorDesc": "Используется для выделений, кнопок и выбора в текущем стиле.",
    "accentOptions": {
      "green": "Зелёный",
      "brown": "Коричневый",
      "blue": "Синий",
      "red": "Красный",
      "violet": "Фиолетовый"
    },
    "colorMode": "Цветовой режим",
    "colorModeDesc": "Как в системе или всегда тёмные либо светлые цвета.",
    "colorModeOptions": {
      "system": "Системный",
      "dark": "Тёмный",
      "light": "Светлый"
    },
    "interfaceSize": "Размер интерфейса",
    "interfaceSizeDesc": "Делает текст и элементы управления меньше или больше.",
    "interfaceSizeNames": {
      "compact": "Компактный",
      "default": "Обычный",
      "comfortable": "Крупный"
    },
    "interfaceSizeReset": "Сбросить",
    "interfaceSizeError": "Не удалось изменить размер интерфейса.",
    "emberCompanion": "Кошка Ember",
    "emberCompanionDesc": "Маленькая кошка, которая живёт в теме Bedrock. Она исследует приложение, спит, играет и откликается на ваши действия. Погладьте её, коснитесь носика или возьмите на руки.",
    "holidayDecorations": "Праздничное оформление",
    "holidayDecorationsDesc": "Снег на строке заголовка и кнопке Marketplace в зимние праздники, а также праздничная шапка для Ember. Показывается с 1 декабря по 6 января."
  },
  "installation": {
    "title": "Установка",
    "description": "Что происходит при установке паков, дополнений и миров.",
    "moveSourceToTrash": {
      "label": "Перемещать установленные файлы в корзину",
      "description": "После успешной установки исходные файлы перемещаются в корзину."
    },
    "downgradeBehavior": "Старые версии",
    "downgradeBehaviorDesc": "Что делать, если установка заменит пак его более старой версией.",
    "downgradeBehaviorOptions": {
      "ask": "Спрашивать каждый раз",
      "allow": "Всегда разрешать"
    },
    "historyRetention": "Журнал установок",
    "historyRetentionDesc": "Сколько установок хранит журнал на странице «Установка».",
    "historyRetentionOptions": {
      "10": "10 записей",
      "25": "25 записей",
      "50": "50 записей",
      "100": "100 записей",
      "200": "200 записей"
    },
    "historyRetentionCustom": "Записей: {{count}}"
  },
  "skinEditor": {
    "title": "Редактор скинов",
    "description": "Параметры по умолчанию для редактора скинов на странице «Скины».",
    "canvasSection": "Холст",
    "editingSection": "Редактирование",
    "recentSection": "Недавние",
    "defaultView": "Вид по умолчанию",
    "defaultViewDesc": "Вид, в котором открывается редактор.",
    "defaultViewOptions": {
      "2d": "Текстура",
      "3d": "Модель"
    },
    "showGrid": "Пиксельная сетка",
    "showGridDesc": "Показывать сетку на текстуре при открытии редактора.",
    "gridColor": "Цвет сетки",
    "gridColorOptions": {
      "white": "Белый",
      "black": "Чёрный"
    },
    "gridStyle": "Яркость сетки",
    "gridStyleOptions": {
      "subtle": "Слабая",
      "normal": "Обычная",
      "strong": "Сильная"
    },
    "canvasTheme": "Фон холста",
    "canvasThemeDesc": "Шахматный фон за прозрачными пикселями.",
    "canvasThemeOptions": {
      "light": "Светлый",
      "dark": "Тёмный"
    },
    "previewBackground": "Фон предпросмотра",
    "previewBackgroundOptions": {
      "transparent": "Прозрачный",
      "dark": "Тёмный",
      "light": "Светлый"
    },
    "historyLimit": "История отмены",
    "historyLimitDesc": "Сколько шагов можно отменить для каждого скина.",
    "historySteps": "Шагов: {{count}}",
    "autosaveDelay": "Автосохранение",
    "autosaveDelayDesc": "Как скоро работа сохраняется после изменения.",
    "autosaveDelayOptions": {
      "fast": "Быстро",
      "normal": "Обычно",
      "relaxed": "Неспешно"
    },
    "recentSkinsLimit": "Недавние скины",
    "recentSkinsLimitDesc": "Сколько недавно открытых скинов помнит редактор.",
    "recentSkinsCount": "Скинов: {{count}}",
    "clearRecent": "Очистить недавние списки",
    "clearRecentDesc": "Забыть недавно открытые скины или недавно использованные цвета.",
    "clearRecentSkins": "Очистить скины",
    "clearRecentColors": "Очистить цвета",
    "recentSkinsCleared": "Недавние скины очищены",
    "recentColorsCleared": "Недавние цвета очищены",
    "reset": "Сбросить параметры",
    "resetDesc": "Вернуть все параметры редактора скинов к значениям по умолчанию.",
    "resetButton": "Вернуть по умолчанию",
    "resetDone": "Параметры редактора скинов сброшены",
    "saveFailed": "Не удалось сохранить параметр редактора скинов. Попробуйте ещё раз."
  },
  "updates": {
    "title": "Обновления",
    "description": "Как Tessaline поддерживает себя в актуальном состоянии.",
    "autoDownload": "Скачивать обновления автоматически",
    "autoDownloadDesc": "Новые версии скачиваются в фоне и устанавливаются, когда вы решите.",
    "autoDownloadOpts": {
      "on": "Вкл.",
      "off": "Выкл."
    }
  },
  "directories": {
    "title": "Папки игры",
    "description": "Папки Minecraft, паки и миры из которых показывает Tessaline.",
    "warning": "Меняйте эти папки, только если Minecraft хранит данные в другом месте. Содержимое папок, которых больше нет в списке, показываться не будет.",
    "primary": "Основная",
    "shared": "Общая",
    "profile": "Профиль",
    "loading": "Загрузка папок...",
    "none": "Папка игры не найдена.",
    "open": "Открыть папку",
    "change": "Изменить",
    "chooseFolder": "Выбрать папку",
    "remove": "Убрать",
    "removeNamed": "Убрать {{path}}",
    "addFolders": "Добавить папки",
    "resetToDefault": "Вернуть по умолчанию",
    "unavailableTitle": "Папки игры недоступны"
  },
  "about": {
    "title": "О программе",
    "version": "Версия {{version}}",
    "description": "Tessaline управляет паками, дополнениями, мирами и скинами Minecraft: Bedrock Edition на этом компьютере.",
    "changelog": "Список изменений",
    "community": "Сообщество",
    "legal": "Правовая информация",
    "read": "Читать",
    "feedback": {
      "title": "Оставить отзыв",
      "description": "Расскажите, что работает хорошо, а что можно улучшить. Это займёт меньше минуты.",
      "openButton": "Отправить отзыв",
      "formTitle": "Поделитесь отзывом",
      "formDescription": "Оцените свои впечатления и при желании добавьте комментарий.",
      "ratingPrompt": "Как бы вы оценили Tessaline?",
      "starLabel_one": "{{count}} звезда",
      "starLabel_other": "{{count}} звезды",
      "commentLabel": "Дополнительные комментарии (необязательно)",
      "commentPlaceholder": "Что понравилось, что нет и что хотелось бы увидеть дальше...",
      "counter": "{{count}} / 1200",
      "submit": "Отправить отзыв",
      "chooseRating": "Перед отправкой выберите оценку в звёздах.",
      "thanks": "Спасибо за отзыв!",
      "error": "Ошибка: {{error}}",
      "starLabel_few": "{{count}} звезды",
      "starLabel_many": "{{count}} звёзд"
    },
    "discord": "Сообщество в Discord",
    "discordDesc": "Заходите на наш сервер: делитесь творениями, получайте помощь и узнавайте о новинках.",
    "joinDiscord": "Присоединиться к Discord",
    "kofi": "Поддержать проект",
    "kofiDesc": "Tessaline создаётся в свободное время. Небольшое пожертвование помогает развитию.",
    "supportButton": "Поддержать",
    "privacyPolicy": "Политика конфиденциальности",
    "privacyPolicyDesc": "Что Tessaline хранит и отправляет и зачем.",
    "terms": "Условия использования",
    "termsDesc": "Условия использования Tessaline и его онлайн-сервисов."
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Загрузка...",
  "cancel": "Отмена",
  "selectAll": "Выбрать все",
  "deselectAll": "Снять выделение",
  "close": "Закрыть",
  "saving": "Сохранение...",
  "enabled": "Включена",
  "disabled": "Выключена",
  "signIn": "Войти",
  "refresh": "Обновить",
  "select": "Выбрать",
  "clear": "Очистить",
  "dismiss": "Скрыть",
  "delete": "Удалить",
  "tryAgain": "Повторить",
  "peekInside": "Заглянуть внутрь",
  "openFolder": "Открыть папку",
  "prev": "Назад",
  "next": "Далее",
  "showingRange": "{{first}}–{{last}} из {{total}}",
  "failedDismissCloudMetadata": "Не удалось скрыть облачные метаданные: {{error}}",
  "exportedFailed": "Экспортировано: {{exported}}, с ошибкой: {{failed}}",
  "save": "Сохранить",
  "rename": "Переименовать",
  "manage": "Управлять",
  "collapse": "Свернуть",
  "expand": "Развернуть",
  "on": "Вкл.",
  "off": "Выкл.",
  "yes": "Да",
  "no": "Нет",
  "unknown": "Неизвестно",
  "error": "Ошибка",
  "unexpectedError": "Непредвиденная ошибка",
  "duplicate": "Дублировать",
  "discard": "Отменить изменения",
  "applying": "Применение...",
  "doNotApply": "Не применять",
  "applySubset": "Применить установленные",
  "reset": "Сбросить",
  "createAccount": "Создать аккаунт",
  "verifyAndSignIn": "Подтвердить код и перейти ко входу",
  "usedEmailLink": "Я перешёл по ссылке из письма, перейти ко входу",
  "resendVerification": "Отправить письмо для подтверждения ещё раз",
  "backToCreateAccount": "Назад к созданию аккаунта",
  "iveVerifiedEmail": "Я подтвердил почту",
  "useDifferentAccount": "Использовать другой аккаунт",
  "backToSignIn": "Назад ко входу",
  "sendResetEmail": "Отправить письмо для сброса",
  "resetPassword": "Сбросить пароль",
  "show": "Показать",
  "hide": "Скрыть",
  "signOut": "Выйти",
  "resendEmail": "Отправить письмо ещё раз",
  "uploading": "Загрузка...",
  "saveChanges": "Сохранить изменения",
  "resendCode": "Отправить код ещё раз",
  "sendNewCode": "Отправить новый код",
  "sendVerificationCode": "Отправить код подтверждения",
  "verifyAndUpdate": "Подтвердить и изменить",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "Отключить"
} satisfies TranslationTree;

export const colorPicker = {
  "open": "Выбрать цвет",
  "area": "Насыщенность и яркость",
  "hue": "Оттенок",
  "hex": "Цвет в HEX",
  "red": "Красный",
  "green": "Зелёный",
  "blue": "Синий"
} satisfies TranslationTree;

export const button = {
  "export": "Экспорт",
  "delete": "Удалить",
  "dismissBoth": "Скрыть оба",
  "removeDismiss": "Удалить / Скрыть",
  "removeBoth": "Удалить оба",
  "removeAll": "Удалить все",
  "peekRp": "Открыть ПР",
  "peekBp": "Открыть ПП",
  "openRpFolder": "Папка ПР",
  "openBpFolder": "Папка ПП",
  "exportMcpack": "Экспорт в .mcpack",
  "removeAddon": "Удалить дополнение",
  "removeDismissAddon": "Удалить / скрыть дополнение",
  "dismissFromCloud": "Скрыть из облака",
  "createWorld": "Создать мир",
  "creating": "Создание...",
  "exportMcworld": "Экспортировать в .mcworld",
  "openFolder": "Открыть папку",
  "removeWorld": "Удалить мир",
  "savePacks": "Сохранить наборы",
  "saveSettings": "Сохранить настройки",
  "newProfile": "Новый",
  "applyToWorld": "Применить к миру",
  "createProfile": "Создать профиль",
  "addPacksToProfile": "Добавить паки",
  "editPacks": "Изменить паки",
  "removeFromProfile": "Убрать из профиля",
  "applyProfile": "Применить профиль",
  "addPacks_one": "Добавить {{count}} пак",
  "addPacks_few": "Добавить {{count}} пака",
  "addPacks_many": "Добавить {{count}} паков",
  "addPacks_other": "Добавить {{count}} пака",
  "updateSelection": "Обновить выбор"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Закрыть уведомление",
  "failedScanAddons": "Не удалось просканировать дополнения: {{error}}",
  "failedScanWorlds": "Не удалось просканировать миры: {{error}}",
  "failedStartProviderSignIn": "Не удалось начать вход через провайдера.",
  "continueSignInBrowser": "Продолжите вход в {{provider}} в браузере.",
  "couldNotStartRestoreOnboarding": "Не удалось начать восстановление: {{error}}",
  "byosBackupFailedTitle": "Облачное копирование не удалось",
  "byosBackupFailedReauth": "Подключение к {{provider}} истекло, поэтому запланированная копия не была создана. Переподключитесь, чтобы ваши данные оставались защищены.",
  "byosBackupFailedQuota": "Хранилище {{provider}} заполнено, поэтому запланированную копию не удалось сохранить. Освободите место или измените состав копии.",
  "byosBackupFailedGeneric": "Запланированное копирование не удалось: {{message}} Мы повторим попытку автоматически. Подробности — в Настройки → Облако.",
  "byosBackupFailedAction": "Открыть настройки копирования",
  "cloudSyncEnabled": "Облачная синхронизация теперь включена.",
  "controlSyncSettings": "Настроить синхронизацию",
  "cloudSyncReminderDesc": "Автоматически синхронизируйте профили дополнений и метаданные паков между устройствами.",
  "failedLoadSettings": "Не удалось загрузить настройки: {{error}}",
  "failedLoadPaths": "Не удалось загрузить папки игры: {{error}}",
  "failedOpenDialog": "Не удалось открыть выбор папки: {{error}}",
  "settingSaveFailed": "Не удалось сохранить настройку, возвращено прежнее значение.",
  "settingSaveFailedWithError": "Не удалось сохранить настройку: {{error}}",
  "themeSwitched": "Выбран стиль {{variant}}",
  "accentSwitched": "Акцентный цвет: {{accent}}",
  "languageChanged": "Язык изменён на {{language}}",
  "directoryUpdated": "Папка игры обновлена",
  "directoriesAdded": "Добавлено папок игры: {{count}}",
  "directoryAlreadyListed": "Эта папка уже есть в списке.",
  "directoryRemoved": "Папка игры убрана",
  "pathsReset": "Папки игры сброшены по умолчанию",
  "cloudSyncToggled": "Облачная синхронизация: {{status}}",
  "cloudSyncDisabledAllOff": "Облачная синхронизация выключена: все категории отключены",
  "profileSyncToggled": "Синхронизация профилей: {{status}}",
  "packSyncToggled": "Синхронизация паков: {{status}}",
  "syncFrequencySet": "Частота облачной синхронизации: {{val}}",
  "genericError": "Что-то пошло не так. Попробуйте ещё раз.",
  "removedAddon": "«{{name}}» удалено",
  "failedRemoveAddon": "Не удалось удалить дополнение: {{error}}",
  "dismissedFromCloud": "«{{name}}» скрыто из облака",
  "dismissedCloudAddon": "Облачное дополнение «{{name}}» скрыто",
  "dismissedCloudMetadata_one": "Скрыта {{count}} запись облачных метаданных для «{{name}}»",
  "dismissedCloudMetadata_few": "Скрыто {{count}} записи облачных метаданных для «{{name}}»",
  "dismissedCloudMetadata_many": "Скрыто {{count}} записей облачных метаданных для «{{name}}»",
  "dismissedCloudMetadata_other": "Скрыто записей облачных метаданных для «{{name}}»: {{count}}",
  "removedLocalPack_one": "Локальный пак «{{name}}» удалён",
  "removedLocalPack_few": "Локальные паки «{{name}}» удалены",
  "removedLocalPack_many": "Локальные паки «{{name}}» удалены",
  "removedLocalPack_other": "Локальные паки «{{name}}» удалены",
  "failedRemoveLocalPack_one": "Не удалось удалить {{count}} локальный пак «{{name}}»",
  "failedRemoveLocalPack_few": "Не удалось удалить {{count}} локальных пака «{{name}}»",
  "failedRemoveLocalPack_many": "Не удалось удалить {{count}} локальных паков «{{name}}»",
  "failedRemoveLocalPack_other": "Не удалось удалить локальные паки «{{name}}»: {{count}}",
  "partiallyRemoved": "«{{name}}» удалено частично",
  "exportedAddon": "«{{name}}» экспортировано",
  "failedExport": "Не удалось экспортировать: {{error}}",
  "cloudOnlyCannotExport": "Записи, которые есть только в облаке, нельзя экспортировать: они не установлены на этом компьютере.",
  "exportedPacks_one": "Экспортирован {{count}} пак",
  "exportedPacks_few": "Экспортировано {{count}} пака",
  "exportedPacks_many": "Экспортировано {{count}} паков",
  "exportedPacks_other": "Экспортировано паков: {{count}}",
  "skippedCloudOnlyExport_one": "При экспорте пропущена {{count}} запись только из облака.",
  "skippedCloudOnlyExport_few": "При экспорте пропущено {{count}} записи только из облака.",
  "skippedCloudOnlyExport_many": "При экспорте пропущено {{count}} записей только из облака.",
  "skippedCloudOnlyExport_other": "Пропущено записей только из облака при экспорте: {{count}}.",
  "bulkExportFailed": "Не удалось выполнить массовый экспорт: {{error}}",
  "removedAddons_one": "Удалено {{count}} дополнение",
  "removedAddons_few": "Удалено {{count}} дополнения",
  "removedAddons_many": "Удалено {{count}} дополнений",
  "removedAddons_other": "Удалено дополнений: {{count}}",
  "failedRemoveAddons_one": "Не удалось удалить {{count}} дополнение",
  "failedRemoveAddons_few": "Не удалось удалить {{count}} дополнения",
  "failedRemoveAddons_many": "Не удалось удалить {{count}} дополнений",
  "failedRemoveAddons_other": "Не удалось удалить дополнений: {{count}}",
  "copiedToClipboard": "Скопировано в буфер обмена",
  "failedCopyToClipboard": "Не удалось скопировать в буфер обмена",
  "worldSettingsSaved": "Настройки мира сохранены",
  "failedSaveWorldSettings": "Не удалось сохранить настройки: {{error}}",
  "worldCreated": "Мир создан",
  "failedCreateWorld": "Не удалось создать мир: {{error}}",
  "renamedWorld": "Мир переименован в «{{name}}»",
  "failedRenameWorld": "Не удалось переименовать мир: {{error}}",
  "updatedWorldPacks": "Наборы для «{{name}}» обновлены",
  "failedUpdateWorldPacks": "Не удалось обновить наборы: {{error}}",
  "exportedWorld": "«{{name}}» экспортирован",
  "exportedWorlds_one": "Экспортирован {{count}} мир",
  "exportedWorlds_few": "Экспортировано {{count}} мира",
  "exportedWorlds_many": "Экспортировано {{count}} миров",
  "exportedWorlds_other": "Экспортировано {{count}} мира",
  "removedWorld": "Мир «{{name}}» удалён",
  "failedRemoveWorld": "Не удалось удалить мир: {{error}}",
  "removedWorlds_one": "Удалён {{count}} мир",
  "removedWorlds_few": "Удалено {{count}} мира",
  "removedWorlds_many": "Удалено {{count}} миров",
  "removedWorlds_other": "Удалено {{count}} мира",
  "failedRemoveWorlds_one": "Не удалось удалить {{count}} мир",
  "failedRemoveWorlds_few": "Не удалось удалить {{count}} мира",
  "failedRemoveWorlds_many": "Не удалось удалить {{count}} миров",
  "failedRemoveWorlds_other": "Не удалось удалить {{count}} мира",
  "noValidFiles": "Подходящие файлы или папки дополнений не найдены. Поддерживаются: .mcpack, .mcaddon, .mcworld, .mctemplate, .zip или папки",
  "unableToReadDroppedFiles": "Не удалось прочитать пути перетащенных файлов. Выберите их нажатием.",
  "profileCreated": "Профиль «{{name}}» создан",
  "profileSaved": "Профиль «{{name}}» сохранён",
  "failedSaveProfile": "Не удалось сохранить профиль: {{error}}",
  "duplicatedProfile": "Создана копия «{{name}}»",
  "failedDuplicateProfile": "Не удалось дублировать профиль: {{error}}",
  "profileDeleted": "Профиль «{{name}}» удалён",
  "failedDeleteProfile": "Не удалось удалить профиль: {{error}}",
  "failedApplyProfile": "Не удалось применить профиль: {{error}}",
  "failedRefreshProfiles": "Не удалось обновить профили: {{error}}",
  "backupNoItemsChosen": "Выберите хотя бы один элемент для копирования.",
  "backupScopeMinRequired": "Должна оставаться выбранной хотя бы одна категория копирования",
  "byosBackupDone": "Копирование завершено.",
  "byosBackupNotRun": "Копирование не выполнено: {{message}}",
  "byosBackupPartial": "Копирование завершено, но некоторые файлы не удалось отправить. В следующий раз попытка будет повторена.",
  "byosBackupUpToDate": "Нечего копировать. Ваша копия уже актуальна.",
  "byosSwitchBlockedWhileRunning": "Идёт копирование или восстановление. Дождитесь завершения, прежде чем менять поставщика.",
  "failedDisconnectProvider": "Не удалось отключить поставщика: {{error}}",
  "failedFetchBackupStatus": "Не удалось получить состояние копирования: {{error}}",
  "errorWithText": "Ошибка: {{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "Обновление завершено!",
  "checking": "Поиск обновлений…",
  "available": "Доступно обновление (v{{version}})",
  "downloading": "Загрузка {{percent}}%",
  "readyToInstall": "Готово к установке v{{version}}",
  "failed": "Не удалось обновить",
  "upToDate": "Установлена последняя версия",
  "viewChangelog": "Посмотреть изменения",
  "restartToInstall": "Перезапустить и установить",
  "downloadUpdate": "Загрузить обновление",
  "checkForUpdates": "Проверить обновления",
  "failedBanner": "Не удалось проверить или установить обновления. Если доступна более новая версия, установите её с сайта.",
  "openWebsite": "Открыть сайт",
  "dismiss": "Скрыть"
} satisfies TranslationTree;

export const greeting = {
  "morning": "Доброе утро",
  "afternoon": "Добрый день",
  "evening": "Добрый вечер"
} satisfies TranslationTree;

export const time = {
  "justNow": "Только что",
  "minutesAgo": "{{count}} мин назад",
  "hoursAgo": "{{count}} ч назад",
  "daysAgo": "{{count}} дн. назад"
} satisfies TranslationTree;

export const days = {
  "sunday": "Воскресенье",
  "monday": "Понедельник",
  "tuesday": "Вторник",
  "wednesday": "Среда",
  "thursday": "Четверг",
  "friday": "Пятница",
  "saturday": "Суббота"
} satisfies TranslationTree;

export const type = {
  "resource": "Ресурсы",
  "behavior": "Поведение",
  "skin": "Скин",
  "world": "Мир",
  "resourcePack": "Пак ресурсов",
  "behaviorPack": "Пак поведения"
} satisfies TranslationTree;

export const stat = {
  "addons": "Дополнения",
  "resourcePacks": "Паки ресурсов",
  "behaviorPacks": "Паки поведения",
  "worlds": "Миры",
  "totalSize": "Общий размер",
  "days": "День {{count}}",
  "inGameDay": "Игровой день",
  "lastPlayedAgo": "Последняя игра {{when}}"
} satisfies TranslationTree;

export const quickActions = {
  "installAddon": "Установить дополнение",
  "importMcaddon": "Импорт файлов .mcaddon",
  "settings": "Настройки",
  "configurePaths": "Пути и тема"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "Недавно изменённые",
  "viewAll": "Показать все",
  "quickActions": "Быстрые действия",
  "storage": "Хранилище",
  "itemSummary": "Элементов: {{count}}, всего {{size}}",
  "byosAttention": "Пока это не исправлено, ваши данные могут не копироваться."
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "Пока пусто",
  "noItemsYetDesc": "Установите дополнения или создайте миры, чтобы увидеть их здесь.",
  "addonScanFailed": "Не удалось загрузить дополнения",
  "addonScanFailedDesc": "При сканировании что-то пошло не так. Проверьте путь к Minecraft в настройках и попробуйте снова.",
  "noMatchingAddons": "Подходящих дополнений нет",
  "tryDifferentSearch": "Попробуйте другой запрос.",
  "noAddonsFound": "Дополнения не найдены",
  "noAddonsFoundDesc": "Установите дополнения на странице «Установка» или проверьте путь к Minecraft в настройках.",
  "noWorldsFound": "Миры не найдены",
  "noWorldsFoundDesc": "Создайте мир в Minecraft или проверьте путь к Minecraft в настройках.",
  "noMatchingWorlds": "Подходящих миров нет",
  "noPacksFound": "Наборы не найдены",
  "noPacksFoundDesc": "Сначала установите наборы на странице «Установка».",
  "noPacksMatch": "Подходящих наборов нет",
  "tryAdjustingFilters": "Попробуйте изменить фильтры.",
  "noProfilesYet": "Профилей пока нет",
  "clickNewProfile": "Нажмите «Новый», чтобы создать профиль.",
  "noProfilesMatch": "Нет подходящих профилей",
  "noPacksAdded": "Паки ещё не добавлены. Нажмите «Добавить паки», чтобы включить паки ресурсов и поведения.",
  "noProfileSelected": "Профиль не выбран",
  "noProfileSelectedDesc": "Выберите профиль в списке или создайте новый, чтобы объединить паки ресурсов и поведения.",
  "createWorldFirst": "Сначала создайте мир."
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Свернуть",
  "maximize": "Развернуть",
  "close": "Закрыть",
  "clickToViewDetails": "Нажмите, чтобы открыть подробности",
  "selectMultipleAddons": "Выбрать несколько дополнений",
  "exitSelectionMode": "Выйти из режима выбора",
  "dismissFromCloud": "Скрыть из облака",
  "protectedInBackup": "Защищено резервной копией",
  "exportSelected": "Экспортировать выбранное",
  "deleteSelected": "Удалить выбранное",
  "memoryTier": "Уровень памяти",
  "clickToCopy": "Нажмите, чтобы скопировать",
  "selectMultipleWorlds": "Выбрать несколько миров",
  "exitSelectionModeWorlds": "Выйти из режима выбора",
  "editUsername": "Изменить имя пользователя",
  "saveUsername": "Сохранить имя пользователя"
} satisfies TranslationTree;

export const tabs = {
  "all": "Все",
  "addons": "Дополнения",
  "resourcePacks": "Паки ресурсов",
  "behaviorPacks": "Паки поведения"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "Раздел «{{page}}» ещё не готов",
  "notBuiltDesc": "Эта часть Tessaline ещё в разработке. Она появится здесь в одной из следующих версий.",
  "account": "Аккаунт",
  "loadFailed": "Не удалось загрузить эту страницу",
  "addonsTitle": "Дополнения",
  "addonsSubtitle": "Просматривайте установленные дополнения и управляйте ими",
  "worldsTitle": "Миры",
  "worldsSubtitle": "Просматривайте миры Minecraft Bedrock и управляйте ими",
  "profilesTitle": "Профили"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "Поиск",
  "addonsTab": "Поиск дополнений",
  "resourcePacks": "Поиск паков ресурсов",
  "behaviorPacks": "Поиск паков поведения",
  "worlds": "Поиск миров...",
  "packs": "Поиск наборов...",
  "filterFiles": "Фильтр файлов...",
  "profiles": "Поиск профилей..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "Заглянуть внутрь",
  "fileCount_one": "{{count}} файл",
  "fileCount_few": "{{count}} файла",
  "fileCount_many": "{{count}} файлов",
  "fileCount_other": "{{count}} файла",
  "truncated": "· показаны первые 10 000 записей",
  "loading": "Загрузка содержимого…",
  "openFolder": "Открыть папку",
  "openFile": "Открыть",
  "closePreview": "Закрыть просмотр",
  "expandAll": "Развернуть все",
  "collapseAll": "Свернуть все",
  "emptyFolder": "Папка этого дополнения пуста.",
  "couldNotRead": "Не удалось прочитать содержимое дополнения.",
  "noFilesMatch": "Нет файлов, соответствующих «{{search}}»",
  "noPreview": "Предпросмотр этого файла недоступен.",
  "linesCount_one": "{{count}} строка",
  "linesCount_few": "{{count}} строки",
  "linesCount_many": "{{count}} строк",
  "linesCount_other": "{{count}} строки",
  "previewTruncated": "Предпросмотр обрезан: файл больше 512 КБ.",
  "formatCode": "Форматировать код",
  "showRaw": "Показать исходный текст",
  "findInCode": "Найти в коде (Ctrl+F)",
  "findPlaceholder": "Найти в файле…",
  "noMatches": "Совпадений нет",
  "previousMatch": "Предыдущее совпадение (Shift+Enter)",
  "nextMatch": "Следующее совпадение (Enter)",
  "wrap": "Включить перенос строк",
  "unwrap": "Выключить перенос строк",
  "copyCode": "Копировать код",
  "copied": "Скопировано!"
} satisfies TranslationTree;

export const badge = {
  "dev": "РАЗР",
  "addon": "дополнение",
  "rpBp": "ПР + ПП",
  "rpAndBp": "Пак ресурсов + пак поведения",
  "typePack": "Пак: {{type}}",
  "cloudOnly": "только в облаке",
  "notInstalled": "Не установлено на этом ПК",
  "partiallyInstalled": "установлено частично",
  "partOfAddon": "Часть дополнения",
  "resourcePackShort": "ПР",
  "behaviorPackShort": "ПП",
  "verified": "Подтверждена",
  "unverified": "Не подтверждена"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "Нет описания",
  "noDescriptionAvailable": "Описание отсутствует.",
  "profileName": "например, Новое выживание, Настройка PvP...",
  "profileDescription": "Опишите, для чего этот профиль...",
  "yourName": "Ваше имя",
  "username": "имя_пользователя",
  "email": "vy@example.com",
  "password": "Не менее 8 символов",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} или имя пользователя",
  "yourPassword": "Ваш пароль",
  "digitCode": "6-значный код",
  "newPassword": "Не менее 8 символов",
  "currentPassword": "Ваш текущий пароль",
  "enterCode": "Введите код"
} satisfies TranslationTree;

export const metadata = {
  "created": "Создан: {{date}}",
  "updated": "Изменён: {{date}}"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v",
  "size": "Размер",
  "version": "Версия",
  "type": "Тип",
  "modified": "Изменено",
  "pack": "Пак",
  "uuid": "UUID",
  "manifestFormat": "Формат манифеста",
  "modules": "Модули",
  "authors": "Авторы",
  "license": "Лицензия",
  "homepage": "Сайт",
  "generatedWith": "Создано в",
  "packScope": "Область пака",
  "seed": "Ключ генерации",
  "worldType": "Тип мира",
  "folderName": "Имя папки",
  "gameVersion": "Версия игры",
  "baseGameVersion": "Базовая версия игры",
  "experiments": "Эксперименты",
  "loadedInCreative": "Открывался в творческом режиме",
  "inGameTime": "Игровое время",
  "lastPlayed": "Последняя игра"
} satisfies TranslationTree;

export const detail = {
  "linkedWith": "Связано с {{name}} ({{type}})",
  "cloudOnlyInfo": "Этот пак есть в ваших облачных метаданных, но не установлен на этом компьютере.",
  "minecraftVersion": "Minecraft",
  "minecraftVersionValue": "{{version}} или новее",
  "modifiedAgo": "Изменено {{time}}",
  "subpacks": "Подпаки ({{count}})",
  "usedInWorlds": "Используется в мирах: {{count}}",
  "usedInWorlds_one": "Используется в {{count}} мире",
  "usedInWorlds_few": "Используется в {{count}} мирах",
  "usedInWorlds_many": "Используется в {{count}} мирах",
  "usedInWorlds_other": "Используется в мирах: {{count}}",
  "notActiveInWorlds": "Сейчас не активно ни в одном мире.",
  "activeInGlobalResources": "Этот пак активен в глобальных ресурсах"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "Технические сведения",
  "gameMode": "Режим игры",
  "difficulty": "Сложность",
  "requireResourcePacks": "Требовать наборы ресурсов",
  "spawnX": "Точка появления X",
  "spawnY": "Точка появления Y",
  "spawnZ": "Точка появления Z",
  "cheatsEnabled": "Читы включены",
  "worldSettings": "Настройки мира",
  "gameRules": "Правила игры",
  "cheats": "Читы",
  "achievements": "Достижения",
  "generatorOld": "Старый",
  "generatorInfinite": "Бесконечный",
  "generatorFlat": "Плоский",
  "generatorUnknown": "Неизвестный",
  "experimentsCount": "Включено: {{count}}",
  "experimentsNone": "Нет",
  "activePacks": "Активные наборы ({{count}})",
  "managePacks": "Добавить или убрать наборы этого мира",
  "noActivePacks": "Нет активных наборов",
  "rpCount_one": "🎨 {{count}} НР",
  "rpCount_few": "🎨 {{count}} НР",
  "rpCount_many": "🎨 {{count}} НР",
  "rpCount_other": "🎨 {{count}} НР",
  "bpCount_one": "⚙️ {{count}} НП",
  "bpCount_few": "⚙️ {{count}} НП",
  "bpCount_many": "⚙️ {{count}} НП",
  "bpCount_other": "⚙️ {{count}} НП",
  "achievementsDisabled": "Достижения отключены",
  "achievementsEnabled": "Достижения включены",
  "basic": "Основное",
  "worldName": "Название мира",
  "myWorldOptional": "Мой мир (необязательно)",
  "myWorldDefault": "Мой мир",
  "seed": "Ключ генерации",
  "random": "Случайный",
  "worldType": "Тип мира",
  "gameplay": "Игровой процесс",
  "options": "Параметры",
  "enableCheats": "Включить читы",
  "showCoordinates": "Показывать координаты",
  "startWithMap": "Начать с картой",
  "bonusChest": "Бонусный сундук"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "Идёт резервное копирование или восстановление",
  "exitConfirmBody": "Сейчас выполняется облачное резервное копирование или восстановление. Если выйти сейчас, операции с файлами могут прерваться, а данные — остаться неполными или повреждёнными. Всё равно выйти?",
  "exitCancel": "Продолжить работу",
  "exitForce": "Всё равно выйти",
  "restoreCloudBackupsTitle": "Восстановите облачные копии на этом устройстве",
  "restoreCloudBackupsBody1": "Мы нашли настройки резервного копирования для <strong>{{provider}}</strong>.",
  "restoreCloudBackupsBody2": "Подключите {{provider}}, чтобы продолжить, затем откроется центр восстановления...",
  "remindMeLater": "Напомнить позже",
  "noNever": "Нет, никогда",
  "openingSignIn": "Открывается вход в {{provider}}...",
  "restoreFrom": "Восстановить из {{provider}}",
  "areYouSure": "Вы уверены?",
  "changeDirectoryWarning": "Смена папки игры меняет набор паков и миров, которые показывает и которыми управляет Tessaline. Продолжить?",
  "removeDirectoryWarning": "Перестать сканировать {{path}}? В папке ничего не удаляется.",
  "removeAddonTitle": "Удалить дополнение",
  "dismissCloudAddonTitle": "Скрыть облачное дополнение",
  "removeAddonBody": "Удалить «{{name}}»? Файлы пака будут перемещены в корзину.",
  "dismissCloudAddonBody": "Скрыть «{{name}}»? Карточка метаданных исчезнет из облака, локальные файлы не затрагиваются.",
  "dismissBothCloudBody": "Скрыть «{{name}}» из облака и удалить локальные паки? Карточка метаданных исчезнет из облака, а файлы пака будут перемещены в корзину.",
  "removeDismissMixedBody": "Удалить или скрыть выбранные элементы? Локальные файлы будут перемещены в корзину, а облачные метаданные удалены.",
  "removeBothLocalBody": "Удалить оба локальных пака «{{name}}»? Файлы пака будут перемещены в корзину.",
  "removeAddonsTitle_one": "Удалить {{count}} дополнение",
  "removeAddonsTitle_few": "Удалить {{count}} дополнения",
  "removeAddonsTitle_many": "Удалить {{count}} дополнений",
  "removeAddonsTitle_other": "Удалить дополнения: {{count}}",
  "bulkRemoveBody_one": "Удалить {{count}} дополнение? Все выбранные файлы будут перемещены в корзину.",
  "bulkRemoveBody_few": "Удалить {{count}} дополнения? Все выбранные файлы будут перемещены в корзину.",
  "bulkRemoveBody_many": "Удалить {{count}} дополнений? Все выбранные файлы будут перемещены в корзину.",
  "bulkRemoveBody_other": "Удалить выбранные дополнения ({{count}})? Все выбранные файлы будут перемещены в корзину.",
  "createNewWorld": "Создание нового мира",
  "manageWorldPacksTitle": "Наборы мира",
  "removeWorld": "Удалить мир",
  "removeWorldBody": "Удалить <strong>{{name}}</strong>? Файлы мира будут перемещены в корзину.",
  "removeWorlds_one": "Удалить {{count}} мир",
  "removeWorlds_few": "Удалить {{count}} мира",
  "removeWorlds_many": "Удалить {{count}} миров",
  "removeWorlds_other": "Удалить {{count}} мира",
  "removeWorldsBody_one": "Удалить <strong>{{count}} мир</strong>? Все файлы выбранного мира будут перемещены в корзину.",
  "removeWorldsBody_few": "Удалить <strong>{{count}} мира</strong>? Все файлы выбранных миров будут перемещены в корзину.",
  "removeWorldsBody_many": "Удалить <strong>{{count}} миров</strong>? Все файлы выбранных миров будут перемещены в корзину.",
  "removeWorldsBody_other": "Удалить <strong>{{count}} мира</strong>? Все файлы выбранных миров будут перемещены в корзину.",
  "deleteProfileTitle": "Удалить профиль",
  "deleteProfileBody": "Удалить {{name}}? Это действие нельзя отменить.",
  "applyProfileTitle": "Применить профиль к миру",
  "applyProfileBody": "Применить {{name}} к миру. Текущие паки ресурсов и поведения мира будут заменены.",
  "applyProfileSummary": "Будут применены: паки ресурсов — {{rpCount}}, паки поведения — {{bpCount}}.",
  "missingPacksTitle": "Некоторые паки не установлены",
  "missingPacksBody": "В {{name}} есть паки, которые не установлены на этом ПК. Если продолжить, к миру будут применены только установленные паки.",
  "addPacksTitle": "Добавить паки в профиль",
  "disconnectProvider": "Отключить {{provider}}",
  "disconnectProviderDesc": "Отключить {{provider}} на всех устройствах, где выполнен вход? Облачные копии сохранятся, если вы не решите удалить их ниже.",
  "switchProvider": "Перейти на {{provider}}",
  "switchProviderConfirm": "Сменить поставщика",
  "switchProviderDesc": "При переходе с {{oldProvider}} на {{newProvider}} {{oldProvider}} будет отключён, а копирование начнётся заново в {{newProvider}}. Существующие копии в {{oldProvider}} останутся нетронутыми, если вы не удалите их ниже. Это меняет подключение на всех устройствах, где выполнен вход.",
  "switchProviderDeleteRemote": "Также удалить мои копии Tessaline в {{provider}}"
} satisfies TranslationTree;

export const bulk = {
  "selected": "Выбрано: {{count}}",
  "noneSelected": "Ничего не выбрано",
  "exportSelected": "Экспортировать выбранные миры в папку",
  "deleteSelected": "Удалить выбранные миры"
} satisfies TranslationTree;

export const sort = {
  "date": "Дата",
  "size": "Размер",
  "name": "Имя",
  "newestFirst": "Сначала новые",
  "oldestFirst": "Сначала старые",
  "largestFirst": "Сначала большие",
  "smallestFirst": "Сначала маленькие",
  "aToZ": "А → Я",
  "zToA": "Я → А",
  "prefix": "Порядок: ",
  "newest": "Новые",
  "oldest": "Старые",
  "largest": "Большие",
  "smallest": "Маленькие"
} satisfies TranslationTree;

export const gameMode = {
  "survival": "Выживание",
  "creative": "Творческий",
  "adventure": "Приключение",
  "spectator": "Наблюдатель",
  "hardcore": "Хардкор"
} satisfies TranslationTree;

export const difficulty = {
  "peaceful": "Мирный",
  "easy": "Лёгкий",
  "normal": "Обычный",
  "hard": "Сложный"
} satisfies TranslationTree;

export const gameRules = {
  "groupGeneral": "Общие настройки мира",
  "groupSpawn": "Точка появления в мире",
  "groupPlayer": "Игрок и игровой процесс",
  "groupCombat": "Бой и урон",
  "groupEnvironment": "Механики мира и окружения",
  "groupCheatsMaster": "Главный переключатель",
  "groupCycles": "Окружение и циклы",
  "groupCommands": "Игровой процесс и команды",
  "groupAdvanced": "Дополнительные параметры",
  "showCoordinates": "Показывать координаты",
  "immediateRespawn": "Мгновенное возрождение",
  "pvp": "Огонь по своим",
  "fallDamage": "Урон от падения",
  "fireDamage": "Урон от огня",
  "drowningDamage": "Урон от утопления",
  "fireSpreads": "Распространение огня",
  "tntExplodes": "Взрыв динамита",
  "mobLoot": "Добыча с мобов",
  "naturalRegeneration": "Естественная регенерация",
  "tileDrops": "Выпадение блоков",
  "respawnBlocksExplode": "Взрыв блоков возрождения",
  "daylightCycle": "Смена дня и ночи",
  "weatherCycle": "Смена погоды",
  "mobSpawning": "Появление мобов",
  "mobGriefing": "Разрушения от мобов",
  "entityDrops": "Выпадение с сущностей",
  "keepInventory": "Сохранять инвентарь",
  "commandBlocks": "Командные блоки",
  "educationFeatures": "Функции Minecraft Education",
  "randomTickSpeed": "Скорость случайных тактов",
  "max4096": "макс. 4096"
} satisfies TranslationTree;

export const warning = {
  "achievementsDisabled": "Достижения будут отключены",
  "achievementsDisabledCreative": "переход в творческий режим навсегда отключает достижения в этом мире.",
  "achievementsDisabledCheats": "включение читов навсегда отключает достижения в этом мире."
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "Название мира не может быть длиннее 50 символов.",
  "worldNameChars": "Название мира содержит недопустимые символы.",
  "profileNameRequired": "Укажите название профиля"
} satisfies TranslationTree;

export const status = {
  "unsaved": "Не сохранён",
  "unsavedParen": "(не сохранено)",
  "installed": "Установлен",
  "missing": "Отсутствует",
  "verified": "Подтверждена",
  "notVerified": "Не подтверждена: найдите письмо для подтверждения во входящих.",
  "unsavedChanges": "Есть несохранённые изменения"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "Значок профиля",
  "profileName": "Название профиля",
  "description": "Описание",
  "optional": "(необязательно)",
  "packs": "Паки",
  "displayName": "Отображаемое имя",
  "username": "Имя пользователя",
  "email": "Эл. почта",
  "password": "Пароль",
  "emailOrUsername": "Эл. почта или имя пользователя",
  "emailAddress": "Адрес эл. почты",
  "verificationCode": "Код подтверждения",
  "newPassword": "Новый пароль",
  "currentPassword": "Текущий пароль",
  "emailVerificationCode": "Код подтверждения из письма",
  "privateProfile": "Закрытый профиль",
  "privateProfileDesc": "Данные профиля видите только вы"
} satisfies TranslationTree;

export const packType = {
  "resource": "Ресурсы",
  "behavior": "Поведение",
  "other": "Другое",
  "dev": "Разработка",
  "addonRpBp": "Дополнение · НР + НП",
  "addonDev": "Дополнение · НР + НП · Разработка"
} satisfies TranslationTree;

export const pack = {
  "resourcePackVersion": "Пак ресурсов · v{{version}}",
  "behaviorPackVersion": "Пак поведения · v{{version}}"
} satisfies TranslationTree;

export const profile = {
  "packCount_one": "{{count}} пак",
  "packCount_few": "{{count}} пака",
  "packCount_many": "{{count}} паков",
  "packCount_other": "{{count}} пака",
  "packCounts": "ресурсов: {{resource}} · поведения: {{behavior}}"
} satisfies TranslationTree;

export const dangerZone = {
  "deleteProfileDesc": "Удалить этот профиль навсегда. Установленные паки и миры не затрагиваются."
} satisfies TranslationTree;

export const packPicker = {
  "selectionCount": "Выбрано: {{checked}} · показано: {{shown}}"
} satisfies TranslationTree;

export const units = {
  "bytes": " Б",
  "kilobytes": " КБ",
  "megabytes": " МБ",
  "gigabytes": " ГБ"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "Скрыть можно только облачные метаданные паков ресурсов или поведения.",
  "authNotConfigured": "Вход не настроен",
  "authConfigDesc": "Задайте MAIN_VITE_SUPABASE_URL и MAIN_VITE_SUPABASE_PUBLISHABLE_KEY в файле .env.",
  "allFieldsRequired": "Заполните все поля.",
  "emailPasswordRequired": "Нужны адрес эл. почты и пароль.",
  "enterEmailAddress": "Введите адрес эл. почты",
  "fillRequiredFields": "Заполните все обязательные поля.",
  "noAccountEmail": "К этому аккаунту не привязан адрес эл. почты.",
  "verificationCodeRequired": "Нужен код подтверждения.",
  "currentPasswordRequired": "Нужен текущий пароль.",
  "newPasswordRequired": "Нужен новый пароль.",
  "usernameRequired": "Нужно имя пользователя.",
  "usernameSpaces": "Имя пользователя не может содержать пробелы.",
  "usernameLength": "Имя пользователя должно содержать от {{min}} до {{max}} символов.",
  "usernameChars": "Имя пользователя может содержать только латинские буквы, цифры, подчёркивания и дефисы.",
  "displayNameRequired": "Нужно отображаемое имя.",
  "displayNameLength": "Отображаемое имя должно содержать от {{min}} до {{max}} символов.",
  "emailRequired": "Нужен адрес эл. почты.",
  "invalidEmail": "Введите правильный адрес эл. почты.",
  "passwordLength": "Пароль должен содержать не менее {{min}} символов.",
  "passwordLetter": "Пароль должен содержать хотя бы одну букву.",
  "passwordNumber": "Пароль должен содержать хотя бы одну цифру.",
  "identifierRequired": "Нужен адрес эл. почты или имя пользователя.",
  "signInForBackupProvider": "Войдите в облачную учётную запись, прежде чем подключать поставщика копий."
} satisfies TranslationTree;

export const toggle = {
  "devPacks": "Паки разработки"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const profileIcon = {
  "description": "Для этого профиля создаётся уникальный значок.",
  "regenerate": "Создать заново"
} satisfies TranslationTree;

export const skins = {
  "title": "Скины",
  "tabs": {
    "viewer": "Просмотр",
    "editor": "Редактор"
  },
  "toast": {
    "failedLoad": "Не удалось загрузить библиотеку скинов: {{error}}"
  },
  "viewer": {
    "library": "Библиотека скинов",
    "refresh": "Обновить библиотеку",
    "searchPlaceholder": "Поиск скинов...",
    "clearSearch": "Очистить поиск",
    "skinCount_one": "{{count}} скин",
    "skinCount_few": "{{count}} скина",
    "skinCount_many": "{{count}} скинов",
    "skinCount_other": "{{count}} скина",
    "devBadge": "DEV",
    "noSkins": "Скины не найдены",
    "noSkinsDesc": "Установите наборы скинов, чтобы начать",
    "noActiveSkin": "Скин не выбран",
    "customSkins": "Свои скины",
    "edit": "Изменить скин",
    "animations": "Анимации",
    "animationIdle": "Покой",
    "animationWalk": "Ходьба",
    "animationRun": "Бег",
    "animationWave": "Приветствие",
    "modelSteve": "Стив",
    "modelAlex": "Алекс",
    "modelClassicShort": "Классическая",
    "modelSlimShort": "Тонкая",
    "resetZoom": "Сбросить масштаб",
    "bgDark": "Тёмный",
    "bgLight": "Светлый",
    "bgTransparent": "Прозрачный",
    "previewUnavailable": "3D-просмотр недоступен",
    "webglNotSupported": "Этот браузер не поддерживает WebGL",
    "failedLoad": "Не удалось загрузить скин"
  },
  "editor": {
    "autosaveRecovered": "Восстановлены несохранённые изменения скина",
    "save": "Сохранить",
    "saveShortcut": "Ctrl+S",
    "saved": "Скин сохранён",
    "saveError": "Не удалось сохранить скин",
    "skinCreated": "Новый скин создан",
    "importError": "Не удалось импортировать скин",
    "invalidFormat": "Неверный формат скина. Нужен PNG размером 64x64 или 64x32.",
    "copySuffix": "копия",
    "undo": "Отменить",
    "redo": "Повторить",
    "grid": "Показать сетку",
    "brushSizeValue": "Кисть: {{size}} пикс.",
    "checkerboardTheme": "Тема шахматного фона",
    "checkerboardLight": "Светлая",
    "checkerboardDark": "Тёмная",
    "unsavedChanges": "Есть несохранённые изменения",
    "unsavedChangesDesc": "Сохранить изменения перед уходом?",
    "saveChanges": "Сохранить изменения",
    "discardChanges": "Отменить изменения",
    "tools": {
      "pencil": "Карандаш",
      "eraser": "Ластик",
      "fill": "Заливка",
      "picker": "Пипетка",
      "pencilShortcut": "P",
      "eraserShortcut": "E",
      "fillShortcut": "G",
      "pickerShortcut": "I"
    },
    "colors": {
      "recent": "Недавние цвета"
    },
    "bodyParts": {
      "previewTitle": "Части 3D-модели",
      "showAll": "Показать все",
      "hidePart": "Скрыть: {{part}}",
      "showPart": "Показать: {{part}}",
      "head": "Голова",
      "body": "Тело",
      "rightArm": "Правая рука",
      "leftArm": "Левая рука",
      "rightLeg": "Правая нога",
      "leftLeg": "Левая нога"
    },
    "region": {
      "face": {
        "top": "Верх",
        "bottom": "Низ",
        "right": "Правая сторона",
        "left": "Левая сторона",
        "front": "Перед",
        "back": "Спина"
      },
      "layer": {
        "base": "Основной слой",
        "outer": "Внешний слой"
      },
      "unused": "Неиспользуемая область (не видна в игре)"
    },
    "paintLayer": {
      "label": "Слой рисования",
      "auto": "Авто",
      "base": "Основной",
      "outer": "Внешний",
      "autoHint": "Рисует на слое под курсором и остаётся на нём до конца штриха",
      "baseHint": "Рисует только на основном слое. Внешний слой становится бледным, чтобы было видно, что под ним",
      "outerHint": "Рисует только на внешнем слое, включая его пустые места"
    },
    "view": {
      "view2d": "2D-раскладка",
      "view3d": "3D-раскладка",
      "zoomIn": "Приблизить",
      "zoomOut": "Отдалить",
      "resetView": "Сбросить вид"
    },
    "templates": {
      "title": "Шаблоны",
      "blank": "Пустой",
      "steve": "Стив",
      "alex": "Алекс"
    },
    "landing": {
      "title": "Редактор скинов",
      "subtitle": "Создавайте, импортируйте и редактируйте скины Minecraft",
      "newSkin": "Новый скин",
      "newSkinDesc": "Начните с пустого холста или шаблона",
      "openLibrary": "Открыть из библиотеки",
      "openLibraryDesc": "Измените скин из своей библиотеки",
      "importFile": "Импорт из файла",
      "importFileDesc": "Импортируйте PNG-файл как новый скин",
      "recent": "Открыть недавние",
      "noRecent": "Недавних скинов нет. Создайте или импортируйте скин, чтобы начать.",
      "justNow": "Только что",
      "minutesAgo_one": "{{count}} мин назад",
      "minutesAgo_few": "{{count}} мин назад",
      "minutesAgo_many": "{{count}} мин назад",
      "minutesAgo_other": "{{count}} мин назад",
      "hoursAgo_one": "{{count}} ч назад",
      "hoursAgo_few": "{{count}} ч назад",
      "hoursAgo_many": "{{count}} ч назад",
      "hoursAgo_other": "{{count}} ч назад",
      "daysAgo_one": "{{count}} день назад",
      "daysAgo_few": "{{count}} дня назад",
      "daysAgo_many": "{{count}} дней назад",
      "daysAgo_other": "{{count}} дня назад",
      "searchPlaceholder": "Поиск скинов...",
      "noSkinsInLibrary": "Скины не найдены"
    },
    "newDialog": {
      "title": "Новый скин",
      "nameLabel": "Имя скина",
      "namePlaceholder": "Новый скин",
      "create": "Создать",
      "blankDesc": "Начните с прозрачного холста",
      "steveDesc": "Использовать исходный шаблон Стива",
      "alexDesc": "Использовать исходный шаблон Алекс"
    },
    "saveAsDialog": {
      "title": "Сохранить как",
      "nameLabel": "Имя нового скина",
      "namePlaceholder": "Копия скина",
      "save": "Сохранить"
    },
    "fileMenu": {
      "label": "Файл",
      "newSkin": "Новый скин",
      "openLibrary": "Открыть из библиотеки",
      "importFile": "Импорт из файла",
      "openRecent": "Открыть недавние",
      "save": "Сохранить",
      "saveAs": "Сохранить как",
      "saveAsPng": "Сохранить как PNG",
      "close": "Закрыть"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "Резервное копирование {{percent}}%",
  "byosRestoring": "Восстановление {{percent}}%",
  "byosWorking": "Резервное копирование…"
} satisfies TranslationTree;

export const install = {
  "title": "Установка",
  "subtitle": "Установка наборов дополнений, миров и скинов",
  "installing": "Установка...",
  "installingDesc": "Каждый источник проверяется, устанавливается только подходящее содержимое",
  "browseFiles": "Выбрать файлы",
  "browseFolders": "Выбрать папки",
  "dragDropTitle": "Перетащите файлы или папки дополнений",
  "dropFilesHere": "Отпустите файлы или папки здесь!",
  "clickToBrowse": "или выберите файлы или папки ниже",
  "folderFormat": "папка",
  "installedCount_one": "Установлена {{count}} цель",
  "installedCount_few": "Установлено {{count}} цели",
  "installedCount_many": "Установлено {{count}} целей",
  "installedCount_other": "Установлено целей: {{count}}",
  "filesNeedingAttention_one": "{{count}} файл требует внимания",
  "filesNeedingAttention_few": "{{count}} файла требуют внимания",
  "filesNeedingAttention_many": "{{count}} файлов требуют внимания",
  "filesNeedingAttention_other": "файлов, требующих внимания: {{count}}",
  "installationFailed": "Установка не удалась.",
  "processLog": "Журнал установки",
  "detailsShow": "Подробнее",
  "detailsHide": "Скрыть подробности",
  "kind": {
    "pack": "Набор",
    "bundle": "Сборник",
    "world": "Мир",
    "java_shader": "Набор шейдеров Java Edition",
    "java_resource_pack": "Набор ресурсов Java Edition",
    "unknown": "Неизвестно"
  },
  "action": {
    "installed": "Установлено",
    "updated": "Обновлено",
    "downgraded": "Откачено",
    "reinstalled": "Переустановлено"
  },
  "status": {
    "installed": "Установлено",
    "partial": "Частично",
    "failed": "Ошибка"
  },
  "dependency": {
    "missing": "Набор установлен, но один или несколько нужных сопутствующих наборов не найдены. Проверьте страницу загрузки и установите все нужные сопутствующие наборы.",
    "missingBundle": "Доступные наборы установлены. Этот сборник ссылается на дополнительный сопутствующий набор, которого в нём нет, но дополнение может работать нормально. Если заметите проблемы, проверьте исходную страницу загрузки или свяжитесь с автором."
  },
  "javaResourcePack": "Похоже, это набор ресурсов Minecraft Java Edition. Bedrock Edition не может устанавливать наборы ресурсов Java.",
  "report": {
    "button": "Сообщить о проблеме",
    "tooltip": "Отправить манифест этого дополнения и ошибку разработчику, чтобы её исправили. Пути к файлам и личные данные не передаются.",
    "sending": "Отправка…",
    "sentShort": "Отправлено",
    "sent": "Спасибо! Ваш отчёт отправлен.",
    "failed": "Не удалось отправить отчёт."
  },
  "section": {
    "installedItems": "Установленные элементы",
    "repairsApplied": "Выполненные исправления",
    "needsAttention": "Требует внимания"
  },
  "repairs": {
    "extractedPacks_one": "Извлечён {{count}} набор из этого файла",
    "extractedPacks_few": "Извлечено {{count}} набора из этого файла",
    "extractedPacks_many": "Извлечено {{count}} наборов из этого файла",
    "extractedPacks_other": "Извлечено наборов из этого файла: {{count}}"
  },
  "icon": {
    "missing": "У этого набора нет значка",
    "suggest": "Мы создали его для вас. Добавьте, чтобы использовать в Minecraft.",
    "regenerate": "Создать заново",
    "save": "Добавить значок",
    "saving": "Добавление...",
    "saved": "Значок добавлен в набор.",
    "saveFailed": "Не удалось добавить значок: {{error}}"
  },
  "downgrade": {
    "title": "Установить более старые версии?",
    "body": "Один или несколько выбранных файлов старше уже установленных.",
    "confirm": "Всё равно установить более старые версии?",
    "button": "Установить старые версии",
    "cancelled": "Установка старых версий дополнений отменена."
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "Находите и скачивайте творения сообщества",
  "searchPlaceholder": "Поиск проектов...",
  "sortLabel": "Сортировка проектов",
  "categoryLabel": "Категории проектов",
  "sort": {
    "updated": "Недавно обновлённые",
    "newest": "Новые",
    "popular": "Популярные",
    "random": "Случайно"
  },
  "filters": {
    "all": "Все проекты",
    "addon": "Аддон",
    "texture": "Набор текстур",
    "world": "Мир / Шаблон",
    "script": "Скрипт / Утилита",
    "skin": "Набор скинов"
  },
  "category": {
    "addon": "Аддон",
    "texture": "Набор текстур",
    "world": "Мир/Карта",
    "script": "Скрипт",
    "skin": "Скин"
  },
  "by": "автор:",
  "connectionError": "Не удалось подключиться к онлайн-магазину.",
  "connectionErrorDesc": "Сервис магазина недоступен. Проверьте сетевое подключение и попробуйте снова.",
  "noProjects": "Проекты не найдены",
  "noProjectsHint": "Попробуйте изменить фильтры или запрос.",
  "showingRange": "Проекты {{first}}–{{last}} из {{total}}",
  "backToBrowse": "Назад к обзору",
  "getPack": "Получить набор",
  "tabs": {
    "description": "Описание",
    "gallery": "Галерея и медиа"
  },
  "noScreenshots": "Скриншотов нет",
  "previousScreenshot": "Предыдущий скриншот",
  "nextScreenshot": "Следующий скриншот",
  "projectInfo": "О проекте",
  "version": "Версия",
  "updated": "Обновлено",
  "installs": "Установки",
  "status": "Статус",
  "verified": "Проверено",
  "getContent": "Получить контент",
  "downloadCurseforge": "Скачать с CurseForge",
  "downloadMcpedl": "Скачать с MCPEDL",
  "wiki": "Вики / Документация",
  "sourceCode": "Исходный код"
} satisfies TranslationTree;

export const auth = {
  "createAccount": "Создайте аккаунт",
  "welcomeBack": "С возвращением",
  "signupSubtitle": "Присоединяйтесь к Tessaline, чтобы синхронизировать профиль и настройки.",
  "signinSubtitle": "Войдите, чтобы открыть свой профиль и сохранённые настройки.",
  "createAccountTab": "Создать аккаунт",
  "signInTab": "Войти",
  "signUpWithGoogle": "Зарегистрироваться через Google",
  "signUpWithXbox": "Зарегистрироваться через Xbox",
  "signInWithGoogle": "Войти через Google",
  "signInWithXbox": "Войти через Xbox",
  "googleSignInBrowserOpened": "Открыто окно браузера для входа через Google. Завершите вход там и вернитесь сюда.",
  "googleSignInFailed": "Не удалось начать вход через Google.",
  "xboxSignInBrowserOpened": "Открыто окно браузера для входа через Xbox. Завершите вход там и вернитесь сюда.",
  "xboxSignInFailed": "Не удалось начать вход через Xbox.",
  "or": "или",
  "passwordHint": "Не менее 8 символов, хотя бы одна буква и одна цифра.",
  "usernameHint": "3–24 символа: буквы, цифры, _, -",
  "checkingUsername": "Проверяем, свободно ли имя пользователя...",
  "checkingError": "Не удалось проверить имя пользователя. Попробуйте ещё раз.",
  "usernameAvailable": "Имя пользователя свободно.",
  "usernameTaken": "Это имя пользователя уже занято.",
  "accountCreated": "Аккаунт создан",
  "verificationSent": "Мы отправили письмо для подтверждения на {{email}}. Подтвердите аккаунт, введя 6-значный код ниже или перейдя по ссылке из письма.",
  "verificationOptions": "Выберите один из способов ниже, чтобы подтвердить аккаунт.",
  "verificationCodeLabel": "6-значный код подтверждения",
  "verificationCodeHint": "Введите код из письма для подтверждения.",
  "invalidVerificationCode": "Код подтверждения должен состоять ровно из 6 цифр.",
  "noPendingVerification": "Ожидающее подтверждения письмо не найдено. Создайте аккаунт заново.",
  "enterVerificationCode": "Введите 6-значный код подтверждения из письма.",
  "preferEmailLink": "Удобнее ссылка из письма? Откройте её во входящих и продолжите здесь.",
  "checkEmailTitle": "Проверьте почту",
  "checkEmailLinkSent": "Мы отправили ссылку для подтверждения на {{email}}. Откройте её и вернитесь сюда, чтобы завершить вход.",
  "checkEmailLinkSentNoAddress": "Мы отправили ссылку для подтверждения на вашу почту. Откройте её и вернитесь сюда, чтобы завершить вход.",
  "checkEmailAutoHint": "Tessaline проверит ещё раз, когда вы вернётесь в это окно. Не нашли письмо? Загляните в папку «Спам».",
  "forgotPassword": "Забыли пароль?",
  "forgotDesc": "Введите адрес эл. почты, и мы пришлём ссылку для сброса пароля.",
  "resetLinkSent": "Если какой-либо аккаунт использует {{email}}, мы отправили на него ссылку для выбора нового пароля. Откройте её, задайте новый пароль и войдите здесь.",
  "forgotCodeDesc": "Код подтверждения отправлен на вашу почту. Введите его ниже вместе с новым паролем.",
  "usernameEditHint": "Нажмите «Изменить», чтобы сменить имя пользователя.",
  "usernameUnchanged": "Имя пользователя не изменилось.",
  "passwordMustBeDifferent": "Новый пароль должен отличаться от текущего.",
  "checkInbox": "Найдите во входящих код повторной проверки.",
  "verifyEmailBanner": "Подтвердите адрес эл. почты, чтобы открыть все возможности.",
  "googleConnectedAs": "Подключено как {{email}}",
  "googleConnected": "Аккаунт Google подключён",
  "googleNotConnected": "Не подключено",
  "connectGoogle": "Подключить Google",
  "googleConnectBrowserOpened": "Открыто окно браузера для подключения Google. Завершите процесс там и вернитесь сюда.",
  "googleConnectFailed": "Не удалось начать привязку аккаунта Google.",
  "xboxConnectedAs": "Подключено как {{email}}",
  "xboxConnected": "Аккаунт Xbox подключён",
  "xboxNotConnected": "Не подключено",
  "connectXbox": "Подключить Xbox",
  "xboxConnectBrowserOpened": "Открыто окно браузера для подключения Xbox. Завершите процесс там и вернитесь сюда.",
  "xboxConnectFailed": "Не удалось начать привязку аккаунта Xbox."
} satisfies TranslationTree;

export const avatar = {
  "formatHint": "PNG, JPG, JPEG, WEBP · до 2 МБ · обрезается и масштабируется до 512×512",
  "uploadCustom": "Загрузить свой аватар",
  "customAvatarAlt": "Свой аватар",
  "custom": "Свой",
  "avatarAlt": "Аватар"
} satisfies TranslationTree;

export const section = {
  "profile": "Профиль",
  "security": "Безопасность",
  "avatar": "Аватар",
  "avatarDesc": "Выберите встроенный аватар или загрузите своё изображение профиля",
  "identity": "Личные данные",
  "privacy": "Конфиденциальность",
  "changePassword": "Сменить пароль",
  "changePasswordDesc": "Введите текущий пароль, выберите новый и подтвердите кодом из письма",
  "accountEmail": "Почта аккаунта",
  "accountEmailDesc": "Адрес эл. почты, привязанный к этому аккаунту",
  "googleAccount": "Аккаунт Google",
  "googleAccountDesc": "Привяжите аккаунт Google для быстрого входа",
  "xboxAccount": "Аккаунт Xbox",
  "xboxAccountDesc": "Привяжите аккаунт Xbox для быстрого входа"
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
