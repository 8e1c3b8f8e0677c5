// pt-BR texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "Gerencie pacotes, mundos e skins do Minecraft: Bedrock Edition"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "Painel",
  "addons": "Complementos",
  "worlds": "Mundos",
  "profiles": "Perfis",
  "install": "Instalar",
  "settings": "Configurações",
  "skins": "Skins",
  "marketplace": "Loja"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "Iniciar",
  "launching": "Iniciando...",
  "running": "Em execução",
  "notInstalled": "Não instalado",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "Biblioteca",
  "signIn": "Entrar",
  "signInSubtitle": "Entre na sua conta",
  "marketplaceSubtitle": "Explore complementos da comunidade",
  "backupNeedsAttention": "O backup na nuvem precisa de atenção"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google Drive",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "Mantenha o aplicativo aberto por um momento."
      }
    }
  },
  "language": {
    "fallbackMessage": "Arquivo de tradução não encontrado, usando inglês",
    "failedChange": "Não foi possível mudar o idioma"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Carregando...",
  "cancel": "Cancelar",
  "selectAll": "Selecionar tudo",
  "deselectAll": "Desmarcar tudo"
} satisfies TranslationTree;

export const button = {
  "export": "Exportar",
  "delete": "Excluir"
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
  "notBuiltDesc": "Esta parte do Tessaline ainda está em construção. Ela aparecerá aqui em uma versão futura.",
  "account": "Conta",
  "loadFailed": "Não foi possível carregar esta página"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "Backup ou restauração em andamento",
  "exitConfirmBody": "Um backup ou restauração na nuvem está em andamento. Sair agora pode interromper operações de arquivos e deixar dados incompletos ou corrompidos. Tem certeza de que deseja sair?",
  "exitCancel": "Continuar executando",
  "exitForce": "Sair mesmo assim"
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
  "byosBackingUp": "Fazendo backup {{percent}}%",
  "byosRestoring": "Restaurando {{percent}}%",
  "byosWorking": "Fazendo backup…"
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
