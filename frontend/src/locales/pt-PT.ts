// pt-PT texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "Gira pacotes, mundos e skins do Minecraft: Bedrock Edition"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "Painel",
  "addons": "Extras",
  "worlds": "Mundos",
  "profiles": "Perfis",
  "install": "Instalar",
  "settings": "Definições",
  "skins": "Skins",
  "marketplace": "Mercado"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "Iniciar",
  "launching": "A iniciar...",
  "running": "Em execução",
  "notInstalled": "Não instalado",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "Biblioteca",
  "signIn": "Iniciar sessão",
  "signInSubtitle": "Inicie sessão na sua conta",
  "marketplaceSubtitle": "Explore extras da comunidade",
  "backupNeedsAttention": "A cópia de segurança na nuvem precisa de atenção"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google Drive",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "Mantenha a aplicação aberta por um momento."
      }
    }
  },
  "language": {
    "fallbackMessage": "Ficheiro de tradução não encontrado, a usar inglês",
    "failedChange": "Não foi possível mudar o idioma"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "A carregar...",
  "cancel": "Cancelar",
  "selectAll": "Selecionar tudo",
  "deselectAll": "Desmarcar tudo"
} satisfies TranslationTree;

export const button = {
  "export": "Exportar",
  "delete": "Eliminar"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Fechar notificação"
} satisfies TranslationTree;

export const time = {
  "justNow": "Agora mesmo",
  "minutesAgo": "há {{count}} min",
  "hoursAgo": "há {{count}} h",
  "daysAgo": "há {{count}} d"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Minimizar",
  "maximize": "Maximizar",
  "close": "Fechar"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "A página {{page}} ainda não está pronta",
  "notBuiltDesc": "Esta parte do Tessaline ainda está em construção. Aparecerá aqui numa versão futura.",
  "account": "Conta",
  "loadFailed": "Não foi possível carregar esta página"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "Cópia de segurança ou restauro em curso",
  "exitConfirmBody": "Está em curso uma cópia de segurança ou um restauro na nuvem. Sair agora pode interromper operações de ficheiros e deixar dados incompletos ou danificados. Tem a certeza de que quer sair?",
  "exitCancel": "Continuar a executar",
  "exitForce": "Sair na mesma"
} satisfies TranslationTree;

export const bulk = {
  "selected": "Selecionados: {{count}}",
  "noneSelected": "Nenhum selecionado"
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
  "byosBackingUp": "A copiar {{percent}}%",
  "byosRestoring": "A restaurar {{percent}}%",
  "byosWorking": "A criar cópia de segurança…"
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
