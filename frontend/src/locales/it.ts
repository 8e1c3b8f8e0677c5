// it texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "Gestisci pacchetti, mondi e skin di Minecraft: Bedrock Edition"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "Pannello",
  "addons": "Add-on",
  "worlds": "Mondi",
  "profiles": "Profili",
  "install": "Installa",
  "settings": "Impostazioni",
  "skins": "Skin",
  "marketplace": "Mercato"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "Avvia",
  "launching": "Avvio in corso...",
  "running": "In esecuzione",
  "notInstalled": "Non installato",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "Libreria",
  "signIn": "Accedi",
  "signInSubtitle": "Accedi al tuo account",
  "marketplaceSubtitle": "Esplora gli add-on della community",
  "backupNeedsAttention": "Il backup cloud richiede attenzione"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google Drive",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "Tieni aperta l’app ancora per un momento."
      }
    }
  },
  "language": {
    "fallbackMessage": "File di traduzione non trovato, viene usato l’inglese",
    "failedChange": "Impossibile cambiare lingua"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Caricamento...",
  "cancel": "Annulla",
  "selectAll": "Seleziona tutto",
  "deselectAll": "Deseleziona tutto"
} satisfies TranslationTree;

export const button = {
  "export": "Esporta",
  "delete": "Elimina"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Chiudi notifica"
} satisfies TranslationTree;

export const time = {
  "justNow": "Proprio ora",
  "minutesAgo": "{{count}} min fa",
  "hoursAgo": "{{count}} h fa",
  "daysAgo": "{{count}} g fa"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Riduci a icona",
  "maximize": "Ingrandisci",
  "close": "Chiudi"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "La pagina {{page}} non è ancora pronta",
  "notBuiltDesc": "Questa parte di Tessaline è ancora in costruzione. Comparirà qui in una versione futura.",
  "account": "Account",
  "loadFailed": "Impossibile caricare questa pagina"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "Backup o ripristino in corso",
  "exitConfirmBody": "È in corso un backup o un ripristino cloud. Uscire ora può interrompere le operazioni sui file e lasciare dati incompleti o danneggiati. Vuoi davvero uscire?",
  "exitCancel": "Continua",
  "exitForce": "Esci comunque"
} satisfies TranslationTree;

export const bulk = {
  "selected": "Selezionati: {{count}}",
  "noneSelected": "Nessuna selezione"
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
  "byosBackingUp": "Backup {{percent}}%",
  "byosRestoring": "Ripristino {{percent}}%",
  "byosWorking": "Backup in corso…"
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
