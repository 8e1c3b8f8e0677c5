// de texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "Verwalte Pakete, Welten und Skins von Minecraft: Bedrock Edition"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "Übersicht",
  "addons": "Add-ons",
  "worlds": "Welten",
  "profiles": "Profile",
  "install": "Installieren",
  "settings": "Einstellungen",
  "skins": "Skins",
  "marketplace": "Marktplatz"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "Starten",
  "launching": "Wird gestartet...",
  "running": "Läuft",
  "notInstalled": "Nicht installiert",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "Bibliothek",
  "signIn": "Anmelden",
  "signInSubtitle": "Melde dich bei deinem Konto an",
  "marketplaceSubtitle": "Community-Add-ons entdecken",
  "backupNeedsAttention": "Cloud-Backup braucht Aufmerksamkeit"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google Drive",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "Bitte lass die App einen Moment geöffnet."
      }
    }
  },
  "language": {
    "fallbackMessage": "Übersetzungsdatei nicht gefunden, Englisch wird verwendet",
    "failedChange": "Sprache konnte nicht geändert werden"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Wird geladen...",
  "cancel": "Abbrechen",
  "selectAll": "Alle auswählen",
  "deselectAll": "Auswahl aufheben"
} satisfies TranslationTree;

export const button = {
  "export": "Exportieren",
  "delete": "Löschen"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Benachrichtigung schließen"
} satisfies TranslationTree;

export const time = {
  "justNow": "Gerade eben",
  "minutesAgo": "vor {{count}} Min.",
  "hoursAgo": "vor {{count}} Std.",
  "daysAgo": "vor {{count}} T."
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Minimieren",
  "maximize": "Maximieren",
  "close": "Schließen"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "{{page}} ist noch nicht fertig",
  "notBuiltDesc": "Dieser Teil von Tessaline ist noch im Aufbau. Er erscheint in einer späteren Version hier.",
  "account": "Konto",
  "loadFailed": "Diese Seite konnte nicht geladen werden"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "Backup oder Wiederherstellung läuft",
  "exitConfirmBody": "Gerade läuft ein Cloud-Backup oder eine Wiederherstellung. Wenn du jetzt beendest, können Dateivorgänge abbrechen und unvollständige oder beschädigte Daten zurückbleiben. Möchtest du wirklich beenden?",
  "exitCancel": "Weiterlaufen lassen",
  "exitForce": "Trotzdem beenden"
} satisfies TranslationTree;

export const bulk = {
  "selected": "{{count}} ausgewählt",
  "noneSelected": "Nichts ausgewählt"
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
  "byosBackingUp": "Backup {{percent}} %",
  "byosRestoring": "Wiederherstellung {{percent}} %",
  "byosWorking": "Backup läuft…"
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
