// es-ES texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "Gestiona paquetes, mundos y skins de Minecraft: Bedrock Edition"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "Panel",
  "addons": "Complementos",
  "worlds": "Mundos",
  "profiles": "Perfiles",
  "install": "Instalar",
  "settings": "Ajustes",
  "skins": "Skins",
  "marketplace": "Mercado"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "Iniciar",
  "launching": "Iniciando...",
  "running": "En ejecución",
  "notInstalled": "No instalado",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "Biblioteca",
  "signIn": "Iniciar sesión",
  "signInSubtitle": "Inicia sesión en tu cuenta",
  "marketplaceSubtitle": "Explora complementos de la comunidad",
  "backupNeedsAttention": "La copia de seguridad en la nube requiere atención"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google Drive",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "Mantén la aplicación abierta un momento."
      }
    }
  },
  "language": {
    "fallbackMessage": "No se ha encontrado el archivo de traducción, se usa el inglés",
    "failedChange": "No se ha podido cambiar el idioma"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Cargando...",
  "cancel": "Cancelar",
  "selectAll": "Seleccionar todo",
  "deselectAll": "Deseleccionar todo"
} satisfies TranslationTree;

export const button = {
  "export": "Exportar",
  "delete": "Eliminar"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Cerrar notificación"
} satisfies TranslationTree;

export const time = {
  "justNow": "Ahora mismo",
  "minutesAgo": "hace {{count}} min",
  "hoursAgo": "hace {{count}} h",
  "daysAgo": "hace {{count}} d"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Minimizar",
  "maximize": "Maximizar",
  "close": "Cerrar"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "La página {{page}} aún no está lista",
  "notBuiltDesc": "Esta parte de Tessaline sigue en construcción. Aparecerá aquí en una versión futura.",
  "account": "Cuenta",
  "loadFailed": "No se ha podido cargar esta página"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "Copia de seguridad o restauración en curso",
  "exitConfirmBody": "Hay una copia de seguridad o una restauración en la nube en curso. Salir ahora puede interrumpir operaciones con archivos y dejar datos incompletos o dañados. ¿Seguro que quieres salir?",
  "exitCancel": "Seguir ejecutando",
  "exitForce": "Salir de todos modos"
} satisfies TranslationTree;

export const bulk = {
  "selected": "Seleccionados: {{count}}",
  "noneSelected": "Nada seleccionado"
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
  "byosBackingUp": "Copiando {{percent}} %",
  "byosRestoring": "Restaurando {{percent}} %",
  "byosWorking": "Creando copia de seguridad…"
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
