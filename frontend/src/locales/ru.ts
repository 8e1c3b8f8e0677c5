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
        "keepAppOpen": "Пожалуйста, не закрывайте приложение ещё немного."
      }
    }
  },
  "language": {
    "fallbackMessage": "Файл перевода не найден, используется английский",
    "failedChange": "Не удалось сменить язык"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Загрузка...",
  "cancel": "Отмена",
  "selectAll": "Выбрать все",
  "deselectAll": "Снять выделение"
} satisfies TranslationTree;

export const button = {
  "export": "Экспорт",
  "delete": "Удалить"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Закрыть уведомление"
} satisfies TranslationTree;

export const time = {
  "justNow": "Только что",
  "minutesAgo": "{{count}} мин назад",
  "hoursAgo": "{{count}} ч назад",
  "daysAgo": "{{count}} дн. назад"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Свернуть",
  "maximize": "Развернуть",
  "close": "Закрыть"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "Раздел «{{page}}» ещё не готов",
  "notBuiltDesc": "Эта часть Tessaline ещё в разработке. Она появится здесь в одной из следующих версий.",
  "account": "Аккаунт",
  "loadFailed": "Не удалось загрузить эту страницу"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "Идёт резервное копирование или восстановление",
  "exitConfirmBody": "Сейчас выполняется облачное резервное копирование или восстановление. Если выйти сейчас, операции с файлами могут прерваться, а данные — остаться неполными или повреждёнными. Всё равно выйти?",
  "exitCancel": "Продолжить работу",
  "exitForce": "Всё равно выйти"
} satisfies TranslationTree;

export const bulk = {
  "selected": "Выбрано: {{count}}",
  "noneSelected": "Ничего не выбрано"
} satisfies TranslationTree;

export const units = {
  "bytes": " Б",
  "kilobytes": " КБ",
  "megabytes": " МБ",
  "gigabytes": " ГБ"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "Резервное копирование {{percent}}%",
  "byosRestoring": "Восстановление {{percent}}%",
  "byosWorking": "Резервное копирование…"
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
