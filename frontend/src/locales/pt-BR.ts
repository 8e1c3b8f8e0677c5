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
        "keepAppOpen": "Mantenha o aplicativo aberto por um momento.",
        "checkingBackup": "Verificando o backup escolhido antes de restaurar.",
        "cleaningUpRestore": "Limpando e concluindo a restauração.",
        "countOf": "{{completed}} de {{total}}",
        "lookingForChanges": "Procurando alterações para sincronizar.",
        "puttingFilesBack": "Colocando seus arquivos de volta no lugar.",
        "restoringFiles": "Restaurando arquivos: {{countText}}",
        "scanning": "Verificando itens: {{countText}}",
        "sendingChanges": "Enviando os arquivos alterados para a nuvem.",
        "uploadingFiles": "Enviando arquivos: {{countText}}",
        "wrappingUp": "Finalizando e salvando o estado final.",
        "writingSnapshot": "Gravando os detalhes da versão do backup."
      },
      "title": "Backup na nuvem",
      "description": "Faça backup dos seus mundos, pacotes e skins no seu próprio armazenamento na nuvem.",
      "unavailableTitle": "O backup na nuvem não está disponível",
      "health": {
        "reconnect": {
          "title": "Reconecte o {{provider}} para continuar fazendo backup",
          "desc": "O acesso à sua conta do {{provider}} expirou ou foi removido. Seus backups existentes estão seguros. Reconecte uma vez e todos os seus dispositivos conectados poderão usá-lo de novo."
        },
        "off": {
          "title": "O backup na nuvem está desativado",
          "desc": "Nada novo está sendo salvo. Seus backups existentes continuam no {{provider}}."
        },
        "quota": {
          "title": "Seu armazenamento do {{provider}} está cheio",
          "desc": "O último backup não pôde ser salvo. Libere espaço no {{provider}}, salve menos coisas ou mantenha menos pontos de backup e tente de novo."
        },
        "restoreAvailable": {
          "title": "Encontramos backups que não estão neste PC",
          "desc": "Seu {{provider}} tem mundos ou pacotes que faltam aqui. Restaure-os para trazê-los de volta."
        },
        "failing": {
          "title": "O último backup não terminou",
          "desc": "Motivo: {{error}}",
          "retry": "Tentaremos de novo {{when}}."
        },
        "firstBackup": {
          "title": "Pronto para o seu primeiro backup",
          "desc": "Confira abaixo o que será salvo e inicie seu primeiro backup. O primeiro pode demorar se você tiver mundos grandes."
        },
        "stale": {
          "title": "Seu último backup foi {{time}}",
          "desc": "Faz tempo que nada é salvo. Deixe o app aberto no horário do backup ou faça backup agora."
        },
        "protected": {
          "title": "Seu conteúdo tem backup",
          "desc": "Último backup {{time}}, salvo no {{provider}}.",
          "descNoDate": "Salvo no {{provider}}."
        },
        "catchUpNote": "Se o app estiver fechado nesse horário, o backup é feito na próxima vez que ele abrir.",
        "factItems": "Itens no backup",
        "factLast": "Último backup",
        "factNext": "Próximo backup",
        "factPoints": "Pontos de backup",
        "minecraftBlocksBackup": "Feche o Minecraft para fazer backup. Fazer backup com o jogo aberto pode salvar um mundo pela metade.",
        "minecraftOpen": "O Minecraft está aberto. Os backups esperam até você fechá-lo.",
        "never": "Nunca",
        "nextManual": "Só quando você escolher Fazer backup agora",
        "nextStartup": "Quando o app iniciar",
        "retryAt": "Nova tentativa {{when}}",
        "startFirstBackup": "Iniciar o primeiro backup",
        "turnOn": "Ativar backup na nuvem",
        "whenOn": "{{day}} às {{time}}",
        "whenToday": "hoje às {{time}}",
        "whenTomorrow": "amanhã às {{time}}"
      },
      "backupNow": "Fazer backup agora",
      "backupVersions": "Pontos de backup salvos",
      "connected": "{{provider}} conectado.",
      "connectedWithEmail": "{{provider}} conectado ({{email}}).",
      "connection": "Conexão",
      "dismiss": "Dispensar",
      "enableByos": "Ativar backup na nuvem",
      "saved": "Salvo",
      "storageCalculating": "Armazenamento de backup usado por este app: calculando...",
      "storageProvider": "Provedor de armazenamento",
      "storageUnavailable": "Armazenamento de backup usado por este app: indisponível.",
      "storageUsed": "Armazenamento de backup usado por este app: {{bytes}}{{updating}}",
      "switchProviderDesc": "Os backups vão para um provedor por vez. A troca vale para todos os seus dispositivos conectados.",
      "turnOffDesc": "Desativado, nada novo é salvo. Seus backups existentes são mantidos.",
      "whatToBackup": "O que salvar",
      "whatToBackupDesc": "Escolha quais tipos de conteúdo e quais itens entram nos seus backups.",
      "scopeKeepNote": "Desmarcar um tipo interrompe novos backups dele. As cópias já salvas ficam até expirarem.",
      "retentionOptions": {
        "5": "5 pontos de backup (mínimo de armazenamento na nuvem)",
        "10": "10 pontos de backup (recomendado)",
        "15": "15 pontos de backup (histórico máximo)"
      },
      "retentionOptionsCustom_one": "{{count}} ponto de backup",
      "retentionOptionsCustom_many": "{{count}} de pontos de backup",
      "retentionOptionsCustom_other": "{{count}} pontos de backup",
      "retentionSpan": {
        "days_one": "Com backups diários, você pode voltar pelo menos {{count}} dia. Dias sem alterações não usam ponto de backup.",
        "days_many": "Com backups diários, você pode voltar pelo menos {{count}} de dias. Dias sem alterações não usam ponto de backup.",
        "days_other": "Com backups diários, você pode voltar pelo menos {{count}} dias. Dias sem alterações não usam ponto de backup.",
        "weeks_one": "Com backups semanais, você pode voltar pelo menos {{count}} semana. Semanas sem alterações não usam ponto de backup.",
        "weeks_many": "Com backups semanais, você pode voltar pelo menos {{count}} de semanas. Semanas sem alterações não usam ponto de backup.",
        "weeks_other": "Com backups semanais, você pode voltar pelo menos {{count}} semanas. Semanas sem alterações não usam ponto de backup.",
        "untimed": "Cada backup que encontra alterações usa um ponto de backup. Ao atingir o limite, o mais antigo é removido."
      },
      "account": {
        "resolving": "Carregando a conexão da sua conta…",
        "unavailable": "O serviço de conexão está indisponível. Seus backups estão seguros; tentaremos de novo.",
        "migration_conflict": "Este dispositivo tem outra conexão na nuvem. Escolha qual usar.",
        "legacy_owner_required": "Confirme que a conexão salva neste dispositivo pertence à sua conta.",
        "disconnect_pending": "A desconexão está pendente e será tentada de novo quando houver conexão.",
        "description": "A conexão com seu armazenamento fica salva na sua conta, para que todos os seus dispositivos conectados possam usá-la.",
        "reconnect": "Reconectar {{provider}}",
        "replace": "Substituir a conexão da conta",
        "replaceConfirm": "Substituir a conexão em todos os dispositivos pela deste dispositivo? Os backups existentes serão mantidos.",
        "retryDisconnect": "Tentar desconectar de novo",
        "saved": "Sua conexão foi salva com segurança na sua conta.",
        "useAccount": "Usar a conexão da conta",
        "associate": "Salvar nesta conta"
      },
      "setup": {
        "title": "Faça backup dos seus mundos e pacotes",
        "desc": "O Tessaline salva cópias dos seus mundos, pacotes e skins no seu próprio Google Drive ou Dropbox. Os arquivos ficam no seu armazenamento, e você pode restaurá-los neste PC ou em outro.",
        "step1": "Conecte seu armazenamento",
        "step2": "Escolha o que salvar",
        "step3": "Faça seu primeiro backup",
        "connectHint": "Conectar e entrar"
      },
      "itemScope": {
        "modeLabel": "Itens para salvar",
        "everything": "Todos os itens dos tipos marcados",
        "everythingDesc": "Novos itens desses tipos são salvos automaticamente. Você ainda pode pular itens específicos.",
        "chosen": "Salvar só os itens que eu escolher",
        "chosenDesc": "Só os itens que você escolher. Itens novos não são salvos até você adicioná-los.",
        "skippedTitle": "Itens pulados",
        "skippedCount": "Pulados: {{count}}",
        "skippedNone": "Nada é pulado.",
        "includedCount": "Ativados individualmente: {{count}}",
        "chooseSkipped": "Escolher itens para pular",
        "chosenTitle": "Itens escolhidos",
        "chosenCount": "Escolhidos: {{count}}",
        "chosenNone": "Nada foi escolhido ainda, então nada será salvo.",
        "chooseItems": "Escolher itens",
        "typesLabel": "Tipos para salvar",
        "typesLockedNote": "Os tipos valem quando todos os itens são salvos. Com itens escolhidos, só o que você selecionar é salvo.",
        "localNote": "Os itens que você escolhe ou pula ficam salvos só neste PC.",
        "saveFailed": "Não foi possível salvar a configuração.",
        "picker": {
          "titleSkip": "Escolher itens para pular",
          "titleChoose": "Escolher itens para salvar",
          "descSkip": "Marque o que você não quer nos backups. Todo o resto é salvo, inclusive itens adicionados depois.",
          "descChoose": "Só os itens marcados são salvos. Itens adicionados depois só são salvos quando você os marcar aqui.",
          "dev": "Desenvolvimento",
          "empty": "Nenhum mundo, pacote ou skin foi encontrado neste PC.",
          "keepNote": "As cópias já salvas de itens pulados ficam até saírem dos seus pontos de backup.",
          "loadFailed": "Não foi possível listar os itens deste PC: {{error}}",
          "loading": "Procurando seus mundos, pacotes e skins…",
          "needOne": "Marque pelo menos um item.",
          "noMatches": "Nenhum item corresponde à sua pesquisa.",
          "search": "Pesquisar por nome",
          "skipNone": "Nada pulado. Todos os {{total}} itens são salvos.",
          "skipSummary": "Pulando {{count}} de {{total}}",
          "skippedTag": "Pulado",
          "summary": "Serão salvos: {{count}} de {{total}}",
          "filter": {
            "all": "Todos",
            "worlds": "Mundos",
            "addons": "Complementos",
            "resource": "Recursos",
            "behavior": "Comportamento",
            "skins": "Visuais"
          }
        }
      },
      "progress": {
        "backupInProgress": "Backup em andamento",
        "checkingFiles": "Verificando seus arquivos",
        "finishingBackup": "Concluindo o backup",
        "finishingRestore": "Concluindo a restauração",
        "preparingRestore": "Preparando a restauração",
        "restoreInProgress": "Restauração em andamento",
        "restoring": "Restaurando seus arquivos",
        "saving": "Salvando seu backup",
        "uploading": "Enviando os arquivos alterados",
        "workingOnBackup": "Trabalhando no seu backup"
      },
      "schedule": {
        "title": "Agendamento e histórico",
        "desc": "Quando os backups são feitos e quantos pontos de backup são mantidos.",
        "label": "Agendamento",
        "manualOnly": "Somente manual",
        "daily": "Diário",
        "weekly": "Semanal",
        "startupOnly": "Somente ao iniciar",
        "dailyBackupTime": "Horário do backup diário",
        "weeklyBackupDay": "Dia do backup semanal",
        "weeklyBackupTime": "Horário do backup semanal"
      },
      "scope": {
        "worlds": "Mundos",
        "resourcePacks": "Pacotes de recursos",
        "behaviorPacks": "Pacotes de comportamento",
        "skins": "Visuais",
        "includeDevPacks": "Incluir pacotes de desenvolvimento"
      },
      "recovery": {
        "title": "Central de recuperação",
        "restoreFromBackup": "Restaurar do backup",
        "refreshList": "Atualizar lista",
        "restoreEverything": "Restaurar tudo",
        "restoreEverythingDesc": "Trazer de volta cada item salvo que esteja faltando ou desatualizado neste PC",
        "restoreSelected_one": "Restaurar selecionados ({{count}})",
        "restoreSelected_many": "Restaurar selecionados ({{count}})",
        "restoreSelected_other": "Restaurar selecionados ({{count}})",
        "searchPlaceholder": "Pesquisar por nome...",
        "clearSearch": "Limpar pesquisa",
        "filterAll": "Todo o conteúdo",
        "filterWorlds": "Mundos",
        "filterResourcePacks": "Pacotes de recursos",
        "filterBehaviorPacks": "Pacotes de comportamento",
        "filterSkins": "Visuais",
        "sortLabel": "Ordenar por",
        "sortRecent": "Salvos recentemente",
        "sortName": "Nome (A-Z)",
        "sortVersions": "Número de versões",
        "savedItems": "Itens salvos",
        "selectAllShown": "Selecionar todos os itens exibidos",
        "selectedCount_one": "{{count}} selecionado",
        "selectedCount_many": "{{count}} selecionados",
        "selectedCount_other": "{{count}} selecionados",
        "itemCount_one": "Itens: {{count}}",
        "itemCount_many": "Itens: {{count}}",
        "itemCount_other": "Itens: {{count}}",
        "selectItem": "Selecionar {{name}}",
        "versionCount_one": "{{count}} versão",
        "versionCount_many": "{{count}} versões",
        "versionCount_other": "{{count}} versões",
        "lastBackup": "Último backup: {{date}}",
        "versionTimeline": "Versões do backup",
        "latestVersion": "Mais recente",
        "changedFilesCount_one": "Arquivos alterados: {{count}}",
        "changedFilesCount_many": "Arquivos alterados: {{count}}",
        "changedFilesCount_other": "Arquivos alterados: {{count}}",
        "restoreToMinecraft": "Restaurar no Minecraft",
        "inProgress": "Recuperação em andamento",
        "preparing": "Preparando a recuperação",
        "noItemSelected": "Selecione um item da lista para ver o histórico de versões e as opções de recuperação.",
        "noMatchingItems": "Nenhum item corresponde ao seu filtro ou pesquisa.",
        "noSavedItems": "Ainda não há versões de backup. Faça um backup primeiro e depois volte aqui para ver os itens salvos ou recuperá-los mais tarde.",
        "noSavedItemsYet": "Ainda não há itens salvos",
        "itemTypeWorld": "Mundo",
        "itemTypeResource": "Pacote de recursos",
        "itemTypeBehavior": "Pacote de comportamento",
        "itemTypeSkin": "Visual",
        "itemFallback": "Elemento",
        "statusModifiedLocally": "Modificado localmente",
        "statusNotOnDevice": "Não instalado no momento",
        "statusNewerInCloud": "Versão mais nova na nuvem",
        "statusInSync": "Tudo está sincronizado",
        "descModifiedLocallyWorld": "Seu mundo neste PC é diferente deste backup. Antes de qualquer mudança, você escolherá restaurá-lo como uma cópia separada ou substituí-lo.",
        "descModifiedLocallyItem": "A cópia neste PC é diferente deste backup. Antes de qualquer mudança, você escolherá mantê-la ou substituí-la.",
        "descNotOnDevice": "Este item está salvo no seu backup, mas falta no Minecraft. Restaure para instalá-lo.",
        "descNewerInCloud": "Esta versão do backup tem mudanças que não foram aplicadas localmente. Restaure para atualizar.",
        "descInSync": "Seus arquivos locais correspondem a este ponto do backup. Nenhuma recuperação é necessária.",
        "everythingInSync": "Tudo está sincronizado",
        "exportAsWorld": "Exportar como .mcworld",
        "exportAsPack": "Exportar como .mcpack",
        "exportSuccess": "{{name}} exportado com sucesso",
        "exportFailed": "Falha ao exportar: {{error}}",
        "missingContentBanner": "Alguns itens salvos não estão neste PC. Restaure tudo para trazê-los de volta ou escolha itens abaixo.",
        "minecraftBlocksRestore": "Feche o Minecraft para restaurar. Restaurar com o jogo aberto pode danificar seus mundos.",
        "started": "Recuperação iniciada",
        "done": "Restauração concluída.",
        "copyNote": "Mundos restaurados como cópias aparecem na sua lista de mundos com \"(Restored\" e a data depois do nome.",
        "partial": "A restauração terminou, mas alguns arquivos não puderam ser restaurados. Tente de novo ou restaure esses itens um de cada vez.",
        "selectVersion": "Selecione uma versão do backup antes de restaurar.",
        "selectItemFirst": "Selecione pelo menos um item para restaurar.",
        "chooseVersion": "Escolha a versão do backup",
        "loadFailed": "Falha ao carregar as versões do backup: {{error}}",
        "confirm": {
          "recoverAllTitle": "Recuperar todos os itens",
          "restoreSelectedTitle_one": "Restaurar itens selecionados ({{count}})",
          "restoreSelectedTitle_many": "Restaurar itens selecionados ({{count}})",
          "restoreSelectedTitle_other": "Restaurar itens selecionados ({{count}})",
          "restoringFrom": "Restaurando todos os itens de:",
          "snapshotLabel": "Ponto de backup",
          "changedFiles_one": "{{count}} arquivo alterado",
          "changedFiles_many": "{{count}} arquivos alterados",
          "changedFiles_other": "{{count}} arquivos alterados",
          "restoreFromSummary": "Confira o que vai mudar neste PC antes de restaurar.",
          "statInSync": "Sincronizados",
          "statToRestore": "A restaurar",
          "statConflicts": "Conflitos",
          "noConflicts": "Isto vai restaurar {{missing}} item(ns) ausente(s) e atualizar {{pending}} item(ns) a partir do seu backup. Itens já atualizados não serão alterados.",
          "hasConflicts_one": "{{count}} item tem modificações locais diferentes do backup.",
          "hasConflicts_many": "{{count}} itens têm modificações locais diferentes do backup.",
          "hasConflicts_other": "{{count}} itens têm modificações locais diferentes do backup.",
          "policyTitle": "Regra de resolução de conflitos",
          "policySafe": "Modo seguro (recomendado)",
          "policySafeDesc": "Restaurar mundos em conflito como novas cópias e manter pacotes/visuais locais. Nenhum trabalho local existente será sobrescrito.",
          "policySkip": "Ignorar itens em conflito",
          "policySkipDesc": "Restaurar apenas os itens ausentes. Manter intactos todos os mundos, pacotes e visuais modificados localmente.",
          "policyCustom": "Revisar cada item",
          "policyCustomDesc": "Abrir o resolvedor de conflitos item por item para decidir o que fazer com cada item em conflito.",
          "policyOverwrite": "Sobrescrever todas as alterações locais",
          "policyOverwriteDesc": "Substituir todos os arquivos locais pelas versões do backup. Atenção: alterações locais não salvas serão perdidas.",
          "proceed": "Prosseguir com a recuperação",
          "selectedNotInSnapshot_one": "{{count}} item selecionado não está neste ponto de backup e não será restaurado. Escolha outro ponto de backup acima ou restaure-o pelo próprio histórico de versões.",
          "selectedNotInSnapshot_many": "{{count}} itens selecionados não estão neste ponto de backup e não serão restaurados. Escolha outro ponto de backup acima ou restaure-os pelo próprio histórico de versões.",
          "selectedNotInSnapshot_other": "{{count}} itens selecionados não estão neste ponto de backup e não serão restaurados. Escolha outro ponto de backup acima ou restaure-os pelo próprio histórico de versões."
        },
        "conflicts": {
          "title": "Resolver conflitos de restauração",
          "desc": "Escolha como resolver os conflitos antes de restaurar.",
          "filesCount_one": "{{count}} arquivo em conflito detectado",
          "filesCount_many": "{{count}} arquivos em conflito detectados",
          "filesCount_other": "{{count}} arquivos em conflito detectados",
          "restoreAsCopy": "Restaurar como nova cópia (padrão seguro)",
          "restoreAsCopyDesc": "Restaura uma cópia separada do mundo para que seu mundo local atual fique seguro e intacto.",
          "overwriteLocal": "Sobrescrever mundo local",
          "overwriteLocalDesc": "Substitui completamente o mundo local pela versão do backup.",
          "overwriteLocalPack": "Sobrescrever pacote local",
          "overwriteLocalPackDesc": "Substitui completamente os arquivos do pacote local pela versão do backup.",
          "overwriteLocalSkin": "Sobrescrever visual local",
          "overwriteLocalSkinDesc": "Substitui completamente o visual local pela versão do backup.",
          "skip": "Ignorar",
          "skipDesc": "Manter o mundo local atual e não restaurá-lo.",
          "skipPack": "Ignorar pacote",
          "skipPackDesc": "Manter o pacote local atual e não restaurá-lo.",
          "skipSkin": "Ignorar visual",
          "skipSkinDesc": "Manter o visual local atual e não restaurá-lo.",
          "apply": "Aplicar e restaurar"
        }
      },
      "toggle": {
        "title": "Incluir no backup na nuvem",
        "hint": "Escolha se o backup na nuvem inclui este item. Isso tem prioridade sobre as configurações por tipo.",
        "never": "Ainda sem backup",
        "backedUp": "Backup feito {{when}}",
        "outdated": "Alterações sem backup · último backup {{when}}",
        "versionHistory": "Histórico de versões",
        "versionHistoryHint": "Ver e restaurar versões salvas anteriores",
        "saveFailed": "Não foi possível salvar a configuração."
      }
    },
    "accountTitle": "Conta",
    "accountDesc": "Sua conta mantém perfis e configurações iguais em todos os seus dispositivos.",
    "accountUnavailableTitle": "Contas não estão disponíveis",
    "signedInAs": "Conectado como {{name}}",
    "notSignedIn": "Não conectado",
    "manageAccount": "Gerenciar conta",
    "syncMetadataTitle": "Sincronização na nuvem (somente metadados)",
    "syncUnavailableTitle": "A sincronização na nuvem não está disponível",
    "sync": "Sincronização na nuvem",
    "syncDesc": "Sincroniza automaticamente perfis de complementos e metadados de pacotes com sua conta na nuvem e busca os dados mais recentes ao abrir o aplicativo.",
    "signInToEnable": "Entre para ativar este recurso.",
    "statusOnline": "Status da nuvem: online",
    "statusDisabled": "Status da nuvem: desativado",
    "uploading_one": "Enviando {{count}} alteração pendente",
    "uploading_other": "Enviando {{count}} alterações pendentes",
    "lastSynced": "Última sincronização: {{date}}",
    "syncProfiles": "Sincronizar perfis de complementos",
    "syncProfilesDesc": "Faz backup e sincroniza seus perfis de complementos na nuvem.",
    "syncPacks": "Sincronizar pacotes",
    "syncPacksDesc": "Faz backup e sincroniza metadados de pacotes na nuvem (complementos, pacotes de recursos e de comportamento).",
    "syncFrequency": "Frequência de sincronização",
    "syncFrequencyDesc": "Escolha quando o aplicativo sincroniza seus dados com a nuvem. Todas as opções de intervalo também sincronizam ao abrir o aplicativo.",
    "syncTrigger": {
      "onEachEdit": "A cada alteração",
      "onStartupOnly": "Somente ao iniciar",
      "every15m": "A cada 15 minutos",
      "every30m": "A cada 30 minutos",
      "every1h": "A cada hora",
      "every2h": "A cada 2 horas"
    },
    "gate": {
      "title": "Entre para usar a nuvem",
      "description": "Entre na sua conta Tessaline para sincronizar perfis de complementos e metadados de pacotes entre dispositivos e configurar backups na nuvem.",
      "signInButton": "Entrar"
    },
    "uploading_many": "Enviando {{count}} alterações pendentes"
  },
  "language": {
    "fallbackMessage": "Arquivo de tradução não encontrado, usando inglês",
    "failedChange": "Não foi possível mudar o idioma",
    "title": "Idioma",
    "description": "O idioma da interface. Textos de pacotes e mundos mantêm o próprio idioma.",
    "systemOption": "Idioma do sistema",
    "note": "Mensagens vindas dos arquivos do jogo são mostradas como estão."
  },
  "title": "Configurações",
  "subtitle": "Deixe o Tessaline do seu jeito",
  "notAvailableInBuild": "Esta parte do aplicativo ainda não está disponível nesta versão.",
  "tabs": {
    "appearance": "Aparência",
    "installation": "Instalação",
    "skinEditor": "Editor de skins",
    "updates": "Atualizações",
    "cloud": "Nuvem",
    "directories": "Pastas",
    "language": "Idioma",
    "about": "Sobre"
  },
  "appearance": {
    "title": "Aparência",
    "description": "Escolha a aparência da interface. As mudanças valem na hora.",
    "interfaceStyle": "Estilo da interface",
    "interfaceStyleDesc": "A aparência geral do aplicativo.",
    "workshop": "Oficina",
    "classic": "Clássico",
    "bedrock": "Bedrock",
    "accentColor": "Cor de destaque",
    "accentColorDesc": "Usada em realces, botões e seleções do estilo atual.",
    "accentOptions": {
      "green": "Verde",
      "brown": "Marrom",
      "blue": "Azul",
      "red": "Vermelho",
      "violet": "Violeta"
    },
    "colorMode": "Modo de cor",
    "colorModeDesc": "Seguir o sistema ou usar sempre cores escuras ou claras.",
    "colorModeOptions": {
      "system": "Sistema",
      "dark": "Escuro",
      "light": "Claro"
    },
    "interfaceSize": "Tamanho da interface",
    "interfaceSizeDesc": "Deixa textos e controles menores ou maiores.",
    "interfaceSizeNames": {
      "compact": "Compacto",
      "default": "Padrão",
      "comfortable": "Confortável"
    },
    "interfaceSizeReset": "Redefinir",
    "interfaceSizeError": "Não foi possível mudar o tamanho da interface.",
    "emberCompanion": "Ember, a gatinha",
    "emberCompanionDesc": "Uma gatinha que mora no tema Bedrock. Ela explora o app, tira sonecas, brinca e reage ao que você faz. Faça carinho, toque no focinho ou pegue-a no colo.",
    "holidayDecorations": "Enfeites de fim de ano",
    "holidayDecorationsDesc": "Neve na barra de título e no botão do Marketplace nas festas de fim de ano, além de um gorro festivo para a Ember. Exibidos de 1º de dezembro a 6 de janeiro."
  },
  "installation": {
    "title": "Instalação",
    "description": "O que acontece quando você instala pacotes, complementos e mundos.",
    "moveSourceToTrash": {
      "label": "Mover os arquivos instalados para a Lixeira",
      "description": "Depois de uma instalação bem-sucedida, os arquivos de origem vão para a Lixeira."
    },
    "downgradeBehavior": "Versões anteriores",
    "downgradeBehaviorDesc": "O que fazer quando uma instalação substituiria um pacote por uma versão mais antiga dele.",
    "downgradeBehaviorOptions": {
      "ask": "Perguntar sempre",
      "allow": "Permitir sempre"
    },
    "historyRetention": "Registro de instalações",
    "historyRetentionDesc": "Quantas instalações o registro da página Instalar guarda.",
    "historyRetentionOptions": {
      "10": "10 entradas",
      "25": "25 entradas",
      "50": "50 entradas",
      "100": "100 entradas",
      "200": "200 entradas"
    },
    "historyRetentionCustom": "{{count}} entradas"
  },
  "skinEditor": {
    "title": "Editor de skins",
    "description": "Padrões do editor de skins da página Skins.",
    "canvasSection": "Tela",
    "editingSection": "Edição",
    "recentSection": "Itens recentes",
    "defaultView": "Visualização padrão",
    "defaultViewDesc": "A visualização em que o editor abre.",
    "defaultViewOptions": {
      "2d": "Textura",
      "3d": "Modelo"
    },
    "showGrid": "Grade de pixels",
    "showGridDesc": "Mostra a grade sobre a textura quando o editor abre.",
    "gridColor": "Cor da grade",
    "gridColorOptions": {
      "white": "Branco",
      "black": "Preto"
    },
    "gridStyle": "Intensidade da grade",
    "gridStyleOptions": {
      "subtle": "Suave",
      "normal": "Normal",
      "strong": "Forte"
    },
    "canvasTheme": "Fundo da tela",
    "canvasThemeDesc": "O xadrez atrás dos pixels transparentes.",
    "canvasThemeOptions": {
      "light": "Claro",
      "dark": "Escuro"
    },
    "previewBackground": "Fundo da pré-visualização",
    "previewBackgroundOptions": {
      "transparent": "Transparente",
      "dark": "Escuro",
      "light": "Claro"
    },
    "historyLimit": "Histórico de desfazer",
    "historyLimitDesc": "Quantos passos você pode desfazer em cada skin.",
    "historySteps": "{{count}} passos",
    "autosaveDelay": "Salvamento automático",
    "autosaveDelayDesc": "Em quanto tempo seu trabalho é salvo após uma alteração.",
    "autosaveDelayOptions": {
      "fast": "Rápido",
      "normal": "Normal",
      "relaxed": "Tranquilo"
    },
    "recentSkinsLimit": "Skins recentes",
    "recentSkinsLimitDesc": "Quantas skins abertas recentemente o editor lembra.",
    "recentSkinsCount": "{{count}} skins",
    "clearRecent": "Limpar listas recentes",
    "clearRecentDesc": "Esquece as skins abertas ou as cores usadas recentemente.",
    "clearRecentSkins": "Limpar skins",
    "clearRecentColors": "Limpar cores",
    "recentSkinsCleared": "Skins recentes apagadas",
    "recentColorsCleared": "Cores recentes apagadas",
    "reset": "Redefinir preferências",
    "resetDesc": "Volta cada preferência do editor de skins ao padrão.",
    "resetButton": "Restaurar padrões",
    "resetDone": "Preferências do editor de skins redefinidas",
    "saveFailed": "Não foi possível salvar a configuração do editor de skins. Tente novamente."
  },
  "updates": {
    "title": "Atualizações",
    "description": "Como o Tessaline se mantém atualizado.",
    "autoDownload": "Baixar atualizações automaticamente",
    "autoDownloadDesc": "Novas versões são baixadas em segundo plano e instaladas quando você quiser.",
    "autoDownloadOpts": {
      "on": "Ligado",
      "off": "Desligado"
    }
  },
  "directories": {
    "title": "Pastas do jogo",
    "description": "As pastas do Minecraft cujos pacotes e mundos o Tessaline mostra.",
    "warning": "Só altere estas pastas se o Minecraft guardar os dados em outro lugar. O conteúdo de pastas que não estiverem mais na lista não será mostrado.",
    "primary": "Principal",
    "shared": "Compartilhada",
    "profile": "Perfil",
    "loading": "Carregando pastas...",
    "none": "Nenhuma pasta do jogo encontrada.",
    "open": "Abrir pasta",
    "change": "Alterar",
    "chooseFolder": "Escolher pasta",
    "remove": "Remover",
    "removeNamed": "Remover {{path}}",
    "addFolders": "Adicionar pastas",
    "resetToDefault": "Restaurar padrão",
    "unavailableTitle": "As pastas do jogo não estão disponíveis"
  },
  "about": {
    "title": "Sobre",
    "version": "Versão {{version}}",
    "description": "O Tessaline gerencia pacotes, complementos, mundos e skins do Minecraft: Bedrock Edition neste computador.",
    "changelog": "Novidades",
    "community": "Comunidade",
    "legal": "Informações legais",
    "read": "Ler",
    "feedback": {
      "title": "Enviar opinião",
      "description": "Conte o que funciona bem e o que poderia melhorar. Leva menos de um minuto.",
      "openButton": "Enviar opinião",
      "formTitle": "Compartilhe sua opinião",
      "formDescription": "Avalie sua experiência e, se quiser, deixe um comentário.",
      "ratingPrompt": "Que nota você daria ao Tessaline?",
      "starLabel_one": "{{count}} estrela",
      "starLabel_other": "{{count}} estrelas",
      "commentLabel": "Comentários adicionais (opcional)",
      "commentPlaceholder": "O que você gostou, não gostou ou quer ver em seguida...",
      "counter": "{{count}} / 1200",
      "submit": "Enviar avaliação",
      "chooseRating": "Escolha uma nota em estrelas antes de enviar.",
      "thanks": "Obrigado pela sua opinião!",
      "error": "Erro: {{error}}",
      "starLabel_many": "{{count}} estrelas"
    },
    "discord": "Comunidade no Discord",
    "discordDesc": "Entre no nosso servidor para compartilhar criações, pedir ajuda e acompanhar as novidades.",
    "joinDiscord": "Entrar no Discord",
    "kofi": "Apoie o projeto",
    "kofiDesc": "O Tessaline é feito no tempo livre. Uma pequena doação ajuda a mantê-lo.",
    "supportButton": "Doar",
    "privacyPolicy": "Política de privacidade",
    "privacyPolicyDesc": "O que o Tessaline guarda e envia, e por quê.",
    "terms": "Termos de serviço",
    "termsDesc": "Os termos de uso do Tessaline e dos seus serviços online."
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Carregando...",
  "cancel": "Cancelar",
  "selectAll": "Selecionar tudo",
  "deselectAll": "Desmarcar tudo",
  "close": "Fechar",
  "saving": "Salvando...",
  "enabled": "Ativado",
  "disabled": "Desativado",
  "signIn": "Entrar",
  "refresh": "Atualizar",
  "select": "Selecionar",
  "clear": "Limpar",
  "dismiss": "Descartar",
  "delete": "Excluir",
  "tryAgain": "Tentar novamente",
  "peekInside": "Ver conteúdo",
  "openFolder": "Abrir pasta",
  "prev": "Anterior",
  "next": "Próxima",
  "showingRange": "{{first}}–{{last}} de {{total}}",
  "failedDismissCloudMetadata": "Não foi possível descartar os metadados da nuvem: {{error}}",
  "exportedFailed": "Exportados: {{exported}}, com falha: {{failed}}",
  "save": "Salvar",
  "rename": "Renomear",
  "manage": "Gerenciar",
  "collapse": "Recolher",
  "expand": "Expandir",
  "on": "Ativado",
  "off": "Desativado",
  "yes": "Sim",
  "no": "Não",
  "unknown": "Desconhecido",
  "error": "Erro",
  "unexpectedError": "Erro inesperado",
  "duplicate": "Duplicar",
  "discard": "Descartar",
  "applying": "Aplicando...",
  "doNotApply": "Não aplicar",
  "applySubset": "Aplicar os pacotes instalados",
  "reset": "Redefinir",
  "createAccount": "Criar conta",
  "verifyAndSignIn": "Verificar código e ir para o login",
  "usedEmailLink": "Usei o link do e-mail, ir para o login",
  "resendVerification": "Reenviar e-mail de verificação",
  "backToCreateAccount": "Voltar para criar conta",
  "iveVerifiedEmail": "Já verifiquei meu e-mail",
  "useDifferentAccount": "Usar outra conta",
  "backToSignIn": "Voltar para o login",
  "sendResetEmail": "Enviar e-mail de redefinição",
  "resetPassword": "Redefinir senha",
  "show": "Mostrar",
  "hide": "Ocultar",
  "signOut": "Sair",
  "resendEmail": "Reenviar e-mail",
  "uploading": "Enviando...",
  "saveChanges": "Salvar alterações",
  "resendCode": "Reenviar código",
  "sendNewCode": "Enviar novo código",
  "sendVerificationCode": "Enviar código de verificação",
  "verifyAndUpdate": "Verificar e atualizar",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "Desconectar"
} satisfies TranslationTree;

export const colorPicker = {
  "open": "Escolher cor",
  "area": "Saturação e brilho",
  "hue": "Matiz",
  "hex": "Cor hexadecimal",
  "red": "Vermelho",
  "green": "Verde",
  "blue": "Azul"
} satisfies TranslationTree;

export const button = {
  "export": "Exportar",
  "delete": "Excluir",
  "dismissBoth": "Descartar ambos",
  "removeDismiss": "Remover / Descartar",
  "removeBoth": "Remover ambos",
  "removeAll": "Remover tudo",
  "peekRp": "Ver PR",
  "peekBp": "Ver PC",
  "openRpFolder": "Pasta do PR",
  "openBpFolder": "Pasta do PC",
  "exportMcpack": "Exportar como .mcpack",
  "removeAddon": "Remover complemento",
  "removeDismissAddon": "Remover / Descartar complemento",
  "dismissFromCloud": "Descartar da nuvem",
  "createWorld": "Criar mundo",
  "creating": "Criando...",
  "exportMcworld": "Exportar como .mcworld",
  "openFolder": "Abrir pasta",
  "removeWorld": "Remover mundo",
  "savePacks": "Salvar pacotes",
  "saveSettings": "Salvar configurações",
  "newProfile": "Novo",
  "applyToWorld": "Aplicar a um mundo",
  "createProfile": "Criar perfil",
  "addPacksToProfile": "Adicionar pacotes",
  "editPacks": "Editar pacotes",
  "removeFromProfile": "Remover do perfil",
  "applyProfile": "Aplicar perfil",
  "addPacks_one": "Adicionar {{count}} pacote",
  "addPacks_many": "Adicionar {{count}} de pacotes",
  "addPacks_other": "Adicionar {{count}} pacotes",
  "updateSelection": "Atualizar seleção"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Fechar notificação",
  "failedScanAddons": "Falha ao analisar complementos: {{error}}",
  "failedScanWorlds": "Falha ao analisar mundos: {{error}}",
  "failedStartProviderSignIn": "Não foi possível iniciar o login no provedor.",
  "continueSignInBrowser": "Continue o login no {{provider}} pelo navegador.",
  "couldNotStartRestoreOnboarding": "Não foi possível iniciar a restauração: {{error}}",
  "byosBackupFailedTitle": "Falha no backup na nuvem",
  "byosBackupFailedReauth": "Sua conexão com o {{provider}} expirou, então o backup agendado não rodou. Reconecte para manter seu conteúdo protegido.",
  "byosBackupFailedQuota": "Seu armazenamento do {{provider}} está cheio, então o backup agendado não pôde ser salvo. Libere espaço ou ajuste o que entra no backup.",
  "byosBackupFailedGeneric": "Um backup agendado falhou: {{message}} Vamos tentar de novo automaticamente. Abra Configurações → Nuvem para ver detalhes.",
  "byosBackupFailedAction": "Abrir configurações de backup",
  "cloudSyncEnabled": "A sincronização na nuvem agora está ativada.",
  "controlSyncSettings": "Ajustar a sincronização",
  "cloudSyncReminderDesc": "Sincronize automaticamente seus perfis de complementos e metadados de pacotes entre dispositivos.",
  "failedLoadSettings": "Falha ao carregar as configurações: {{error}}",
  "failedLoadPaths": "Falha ao carregar as pastas do jogo: {{error}}",
  "failedOpenDialog": "Não foi possível abrir o seletor de pastas: {{error}}",
  "settingSaveFailed": "Não foi possível salvar a configuração; o valor anterior voltou.",
  "settingSaveFailedWithError": "Não foi possível salvar a configuração: {{error}}",
  "themeSwitched": "Alterado para {{variant}}",
  "accentSwitched": "Cor de destaque definida como {{accent}}",
  "languageChanged": "Idioma alterado para {{language}}",
  "directoryUpdated": "Pasta do jogo atualizada",
  "directoriesAdded": "Pastas do jogo adicionadas: {{count}}",
  "directoryAlreadyListed": "Essa pasta já está na lista.",
  "directoryRemoved": "Pasta do jogo removida",
  "pathsReset": "Pastas do jogo restauradas ao padrão",
  "cloudSyncToggled": "Sincronização na nuvem {{status}}",
  "cloudSyncDisabledAllOff": "Sincronização na nuvem desativada: todas as categorias estão desligadas",
  "profileSyncToggled": "Sincronização de perfis {{status}}",
  "packSyncToggled": "Sincronização de pacotes {{status}}",
  "syncFrequencySet": "Frequência de sincronização definida como {{val}}",
  "genericError": "Algo deu errado. Tente novamente.",
  "removedAddon": "\"{{name}}\" removido",
  "failedRemoveAddon": "Não foi possível remover o complemento: {{error}}",
  "dismissedFromCloud": "\"{{name}}\" descartado da nuvem",
  "dismissedCloudAddon": "Complemento da nuvem \"{{name}}\" descartado",
  "dismissedCloudMetadata_one": "{{count}} entrada de metadados da nuvem descartada para \"{{name}}\"",
  "dismissedCloudMetadata_many": "{{count}} entradas de metadados da nuvem descartadas para \"{{name}}\"",
  "dismissedCloudMetadata_other": "{{count}} entradas de metadados da nuvem descartadas para \"{{name}}\"",
  "removedLocalPack_one": "Pacote local de \"{{name}}\" removido",
  "removedLocalPack_many": "Pacotes locais de \"{{name}}\" removidos",
  "removedLocalPack_other": "Pacotes locais de \"{{name}}\" removidos",
  "failedRemoveLocalPack_one": "Não foi possível remover {{count}} pacote local de \"{{name}}\"",
  "failedRemoveLocalPack_many": "Não foi possível remover {{count}} pacotes locais de \"{{name}}\"",
  "failedRemoveLocalPack_other": "Não foi possível remover {{count}} pacotes locais de \"{{name}}\"",
  "partiallyRemoved": "\"{{name}}\" removido em parte",
  "exportedAddon": "\"{{name}}\" exportado",
  "failedExport": "Falha ao exportar: {{error}}",
  "cloudOnlyCannotExport": "Itens que estão só na nuvem não podem ser exportados porque não estão instalados neste computador.",
  "exportedPacks_one": "{{count}} pacote exportado",
  "exportedPacks_many": "{{count}} pacotes exportados",
  "exportedPacks_other": "{{count}} pacotes exportados",
  "skippedCloudOnlyExport_one": "{{count}} item só na nuvem ignorado na exportação.",
  "skippedCloudOnlyExport_many": "{{count}} itens só na nuvem ignorados na exportação.",
  "skippedCloudOnlyExport_other": "{{count}} itens só na nuvem ignorados na exportação.",
  "bulkExportFailed": "Falha na exportação em lote: {{error}}",
  "removedAddons_one": "{{count}} complemento removido",
  "removedAddons_many": "{{count}} complementos removidos",
  "removedAddons_other": "{{count}} complementos removidos",
  "failedRemoveAddons_one": "Não foi possível remover {{count}} complemento",
  "failedRemoveAddons_many": "Não foi possível remover {{count}} complementos",
  "failedRemoveAddons_other": "Não foi possível remover {{count}} complementos",
  "copiedToClipboard": "Copiado para a área de transferência",
  "failedCopyToClipboard": "Não foi possível copiar para a área de transferência",
  "worldSettingsSaved": "Configurações do mundo salvas",
  "failedSaveWorldSettings": "Falha ao salvar as configurações: {{error}}",
  "worldCreated": "Mundo criado",
  "failedCreateWorld": "Falha ao criar o mundo: {{error}}",
  "renamedWorld": "Mundo renomeado para \"{{name}}\"",
  "failedRenameWorld": "Falha ao renomear o mundo: {{error}}",
  "updatedWorldPacks": "Pacotes atualizados para \"{{name}}\"",
  "failedUpdateWorldPacks": "Falha ao atualizar os pacotes: {{error}}",
  "exportedWorld": "\"{{name}}\" exportado",
  "exportedWorlds_one": "{{count}} mundo exportado",
  "exportedWorlds_many": "{{count}} mundos exportados",
  "exportedWorlds_other": "{{count}} mundos exportados",
  "removedWorld": "Mundo \"{{name}}\" removido",
  "failedRemoveWorld": "Falha ao remover o mundo: {{error}}",
  "removedWorlds_one": "{{count}} mundo removido",
  "removedWorlds_many": "{{count}} mundos removidos",
  "removedWorlds_other": "{{count}} mundos removidos",
  "failedRemoveWorlds_one": "Falha ao remover {{count}} mundo",
  "failedRemoveWorlds_many": "Falha ao remover {{count}} mundos",
  "failedRemoveWorlds_other": "Falha ao remover {{count}} mundos",
  "noValidFiles": "Nenhum arquivo ou pasta de complemento válido encontrado. Suportados: .mcpack, .mcaddon, .mcworld, .mctemplate, .zip ou pastas",
  "unableToReadDroppedFiles": "Não foi possível ler os caminhos dos arquivos soltos. Clique para procurar como alternativa.",
  "profileCreated": "Perfil \"{{name}}\" criado",
  "profileSaved": "Perfil \"{{name}}\" salvo",
  "failedSaveProfile": "Falha ao salvar o perfil: {{error}}",
  "duplicatedProfile": "Duplicado como \"{{name}}\"",
  "failedDuplicateProfile": "Falha ao duplicar o perfil: {{error}}",
  "profileDeleted": "Perfil \"{{name}}\" excluído",
  "failedDeleteProfile": "Falha ao excluir o perfil: {{error}}",
  "failedApplyProfile": "Falha ao aplicar o perfil: {{error}}",
  "failedRefreshProfiles": "Falha ao atualizar os perfis: {{error}}",
  "backupNoItemsChosen": "Escolha pelo menos um item para salvar.",
  "backupScopeMinRequired": "Pelo menos uma categoria de backup deve continuar selecionada",
  "byosBackupDone": "Backup concluído.",
  "byosBackupNotRun": "O backup não foi feito: {{message}}",
  "byosBackupPartial": "O backup terminou, mas alguns arquivos não puderam ser enviados. Eles serão tentados de novo na próxima vez.",
  "byosBackupUpToDate": "Nada novo para salvar. Seu backup já está atualizado.",
  "byosSwitchBlockedWhileRunning": "Há um backup ou restauração em andamento. Espere terminar antes de trocar de provedor.",
  "failedDisconnectProvider": "Falha ao desconectar o provedor: {{error}}",
  "failedFetchBackupStatus": "Falha ao obter o status do backup: {{error}}",
  "errorWithText": "Erro: {{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "Atualização concluída!",
  "checking": "Procurando atualizações…",
  "available": "Atualização disponível (v{{version}})",
  "downloading": "Baixando {{percent}}%",
  "readyToInstall": "Pronto para instalar a v{{version}}",
  "failed": "Falha na atualização",
  "upToDate": "Atualizado",
  "viewChangelog": "Ver novidades",
  "restartToInstall": "Reiniciar para instalar",
  "downloadUpdate": "Baixar atualização",
  "downloadAgain": "Baixar novamente",
  "checkForUpdates": "Procurar atualizações",
  "failedBanner": "Não conseguimos procurar nem instalar atualizações. Se houver uma versão mais recente, instale-a pelo site.",
  "openWebsite": "Abrir site",
  "dismiss": "Dispensar"
} satisfies TranslationTree;

export const greeting = {
  "morning": "Bom dia",
  "afternoon": "Boa tarde",
  "evening": "Boa noite"
} satisfies TranslationTree;

export const time = {
  "justNow": "Agora mesmo",
  "minutesAgo": "há {{count}} min",
  "hoursAgo": "há {{count}} h",
  "daysAgo": "há {{count}} d"
} satisfies TranslationTree;

export const days = {
  "sunday": "Domingo",
  "monday": "Segunda-feira",
  "tuesday": "Terça-feira",
  "wednesday": "Quarta-feira",
  "thursday": "Quinta-feira",
  "friday": "Sexta-feira",
  "saturday": "Sábado"
} satisfies TranslationTree;

export const type = {
  "resource": "Recurso",
  "behavior": "Comportamento",
  "skin": "Skin",
  "world": "Mundo",
  "resourcePack": "Pacote de recursos",
  "behaviorPack": "Pacote de comportamento"
} satisfies TranslationTree;

export const stat = {
  "addons": "Complementos",
  "resourcePacks": "Pacotes de recursos",
  "behaviorPacks": "Pacotes de comportamento",
  "worlds": "Mundos",
  "totalSize": "Tamanho total",
  "days": "Dia {{count}}",
  "inGameDay": "Dia no jogo",
  "lastPlayedAgo": "Jogado pela última vez {{when}}"
} satisfies TranslationTree;

export const quickActions = {
  "installAddon": "Instalar complemento",
  "importMcaddon": "Importar arquivos .mcaddon",
  "settings": "Configurações",
  "configurePaths": "Pastas e tema"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "Modificados recentemente",
  "viewAll": "Ver tudo",
  "quickActions": "Ações rápidas",
  "storage": "Armazenamento",
  "itemSummary": "Você tem {{count}} itens somando {{size}}",
  "byosAttention": "Seu conteúdo pode não estar protegido até que isso seja resolvido."
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "Nenhum item ainda",
  "noItemsYetDesc": "Instale complementos ou crie mundos para vê-los aqui.",
  "addonScanFailed": "Não foi possível carregar seus complementos",
  "addonScanFailedDesc": "Algo deu errado durante a verificação. Confira o caminho do Minecraft nas Configurações e tente novamente.",
  "noMatchingAddons": "Nenhum complemento corresponde",
  "tryDifferentSearch": "Tente outro termo de pesquisa.",
  "noAddonsFound": "Nenhum complemento encontrado",
  "noAddonsFoundDesc": "Instale complementos pela página Instalar ou confira o caminho do Minecraft nas Configurações.",
  "noWorldsFound": "Nenhum mundo encontrado",
  "noWorldsFoundDesc": "Crie um mundo no Minecraft ou verifique o caminho do Minecraft nas Configurações.",
  "noMatchingWorlds": "Nenhum mundo correspondente",
  "noPacksFound": "Nenhum pacote encontrado",
  "noPacksFoundDesc": "Instale pacotes pela página Instalar primeiro.",
  "noPacksMatch": "Nenhum pacote correspondente",
  "tryAdjustingFilters": "Tente ajustar seus filtros.",
  "noProfilesYet": "Ainda não há perfis",
  "clickNewProfile": "Clique em \"Novo\" para criar um perfil.",
  "noProfilesMatch": "Nenhum perfil corresponde",
  "noPacksAdded": "Nenhum pacote adicionado. Clique em \"Adicionar pacotes\" para incluir pacotes de recursos e de comportamento.",
  "noProfileSelected": "Nenhum perfil selecionado",
  "noProfileSelectedDesc": "Selecione um perfil na lista ou crie um novo para agrupar pacotes de recursos e de comportamento.",
  "createWorldFirst": "Crie um mundo primeiro."
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Minimizar",
  "maximize": "Maximizar",
  "close": "Fechar",
  "clickToViewDetails": "Clique para ver os detalhes",
  "selectMultipleAddons": "Selecionar vários complementos",
  "exitSelectionMode": "Sair do modo de seleção",
  "dismissFromCloud": "Descartar da nuvem",
  "protectedInBackup": "Protegido pelo backup",
  "exportSelected": "Exportar seleção",
  "deleteSelected": "Excluir seleção",
  "memoryTier": "Nível de memória",
  "clickToCopy": "Clique para copiar",
  "selectMultipleWorlds": "Selecionar vários mundos",
  "exitSelectionModeWorlds": "Sair do modo de seleção",
  "editUsername": "Editar nome de usuário",
  "saveUsername": "Salvar nome de usuário"
} satisfies TranslationTree;

export const tabs = {
  "all": "Tudo",
  "addons": "Complementos",
  "resourcePacks": "Pacotes de recursos",
  "behaviorPacks": "Pacotes de comportamento"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "A página {{page}} ainda não está pronta",
  "notBuiltDesc": "Esta parte do Tessaline ainda está em construção. Ela aparecerá aqui em uma versão futura.",
  "account": "Conta",
  "loadFailed": "Não foi possível carregar esta página",
  "addonsTitle": "Complementos",
  "addonsSubtitle": "Navegue e gerencie seus complementos instalados",
  "worldsTitle": "Mundos",
  "worldsSubtitle": "Navegue e gerencie seus mundos do Minecraft Bedrock",
  "profilesTitle": "Perfis"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "Pesquisar",
  "addonsTab": "Pesquisar complementos",
  "resourcePacks": "Pesquisar pacotes de recursos",
  "behaviorPacks": "Pesquisar pacotes de comportamento",
  "worlds": "Pesquisar mundos...",
  "packs": "Pesquisar pacotes...",
  "filterFiles": "Filtrar arquivos...",
  "profiles": "Pesquisar perfis..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "Ver conteúdo",
  "fileCount_one": "{{count}} arquivo",
  "fileCount_many": "{{count}} de arquivos",
  "fileCount_other": "{{count}} arquivos",
  "truncated": "· mostrando as primeiras 10.000 entradas",
  "loading": "Carregando conteúdo…",
  "openFolder": "Abrir pasta",
  "openFile": "Abrir",
  "closePreview": "Fechar pré-visualização",
  "expandAll": "Expandir tudo",
  "collapseAll": "Recolher tudo",
  "emptyFolder": "A pasta deste complemento está vazia.",
  "couldNotRead": "Não foi possível ler o conteúdo do complemento.",
  "noFilesMatch": "Nenhum arquivo corresponde a “{{search}}”",
  "noPreview": "Nenhuma pré-visualização disponível para este arquivo.",
  "linesCount_one": "{{count}} linha",
  "linesCount_many": "{{count}} de linhas",
  "linesCount_other": "{{count}} linhas",
  "previewTruncated": "Pré-visualização truncada: o arquivo tem mais de 512 KB.",
  "formatCode": "Formatar código",
  "showRaw": "Mostrar código original",
  "findInCode": "Localizar no código (Ctrl+F)",
  "findPlaceholder": "Localizar no arquivo…",
  "noMatches": "Nenhum resultado",
  "previousMatch": "Resultado anterior (Shift+Enter)",
  "nextMatch": "Próximo resultado (Enter)",
  "wrap": "Ativar quebra de linha",
  "unwrap": "Desativar quebra de linha",
  "copyCode": "Copiar código",
  "copied": "Copiado!"
} satisfies TranslationTree;

export const badge = {
  "dev": "DEV",
  "addon": "complemento",
  "rpBp": "PR + PC",
  "rpAndBp": "Pacote de recursos + Pacote de comportamento",
  "typePack": "Pacote de {{type}}",
  "cloudOnly": "só na nuvem",
  "notInstalled": "Não instalado neste PC",
  "partiallyInstalled": "instalado em parte",
  "partOfAddon": "Parte de um complemento",
  "resourcePackShort": "PR",
  "behaviorPackShort": "PC",
  "verified": "Verificado",
  "unverified": "Não verificado"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "Sem descrição",
  "noDescriptionAvailable": "Nenhuma descrição disponível.",
  "profileName": "ex.: Sobrevivência renovada, Configuração PvP...",
  "profileDescription": "Descreva para que serve este perfil...",
  "yourName": "Seu nome",
  "username": "nome_de_usuario",
  "email": "voce@example.com",
  "password": "Pelo menos 8 caracteres",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} ou nome de usuário",
  "yourPassword": "Sua senha",
  "digitCode": "Código de 6 dígitos",
  "newPassword": "Pelo menos 8 caracteres",
  "currentPassword": "Sua senha atual",
  "enterCode": "Digite o código"
} satisfies TranslationTree;

export const metadata = {
  "created": "Criado: {{date}}",
  "updated": "Atualizado: {{date}}"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v",
  "size": "Tamanho",
  "version": "Versão",
  "type": "Tipo",
  "modified": "Modificado",
  "pack": "Pacote",
  "uuid": "UUID",
  "manifestFormat": "Formato do manifesto",
  "modules": "Módulos",
  "authors": "Autores",
  "license": "Licença",
  "homepage": "Site",
  "generatedWith": "Gerado com",
  "packScope": "Escopo do pacote",
  "seed": "Semente",
  "worldType": "Tipo de mundo",
  "folderName": "Nome da pasta",
  "gameVersion": "Versão do jogo",
  "baseGameVersion": "Versão base do jogo",
  "experiments": "Experimentos",
  "loadedInCreative": "Aberto no Criativo",
  "inGameTime": "Tempo no jogo",
  "lastPlayed": "Última partida"
} satisfies TranslationTree;

export const detail = {
  "linkedWith": "Vinculado a {{name}} ({{type}})",
  "cloudOnlyInfo": "Este pacote está nos seus metadados da nuvem, mas não está instalado neste computador.",
  "minecraftVersion": "Minecraft",
  "minecraftVersionValue": "{{version}} ou mais recente",
  "modifiedAgo": "Modificado {{time}}",
  "subpacks": "Subpacotes ({{count}})",
  "usedInWorlds": "Usado em {{count}} mundos",
  "usedInWorlds_one": "Usado em {{count}} mundo",
  "usedInWorlds_many": "Usado em {{count}} mundos",
  "usedInWorlds_other": "Usado em {{count}} mundos",
  "notActiveInWorlds": "No momento, não está ativo em nenhum mundo.",
  "activeInGlobalResources": "Este pacote está ativo nos recursos globais"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "Detalhes técnicos",
  "gameMode": "Modo de jogo",
  "difficulty": "Dificuldade",
  "requireResourcePacks": "Exigir pacotes de recursos",
  "spawnX": "Ponto de surgimento X",
  "spawnY": "Ponto de surgimento Y",
  "spawnZ": "Ponto de surgimento Z",
  "cheatsEnabled": "Trapaças ativadas",
  "worldSettings": "Configurações do mundo",
  "gameRules": "Regras do jogo",
  "cheats": "Trapaças",
  "achievements": "Conquistas",
  "generatorOld": "Antigo",
  "generatorInfinite": "Infinito",
  "generatorFlat": "Plano",
  "generatorUnknown": "Desconhecido",
  "experimentsCount": "{{count}} ativados",
  "experimentsNone": "Nenhum",
  "activePacks": "Pacotes ativos ({{count}})",
  "managePacks": "Adicionar ou remover pacotes deste mundo",
  "noActivePacks": "Nenhum pacote ativo",
  "rpCount_one": "🎨 {{count}} PR",
  "rpCount_many": "🎨 {{count}} PR",
  "rpCount_other": "🎨 {{count}} PR",
  "bpCount_one": "⚙️ {{count}} PC",
  "bpCount_many": "⚙️ {{count}} PC",
  "bpCount_other": "⚙️ {{count}} PC",
  "achievementsDisabled": "Conquistas desativadas",
  "achievementsEnabled": "Conquistas ativadas",
  "basic": "Básico",
  "worldName": "Nome do mundo",
  "myWorldOptional": "Meu mundo (opcional)",
  "myWorldDefault": "Meu mundo",
  "seed": "Semente",
  "random": "Aleatória",
  "worldType": "Tipo de mundo",
  "gameplay": "Jogabilidade",
  "options": "Opções",
  "enableCheats": "Ativar trapaças",
  "showCoordinates": "Mostrar coordenadas",
  "startWithMap": "Começar com mapa",
  "bonusChest": "Baú bônus"
} satisfies TranslationTree;

export const modal = {
  "leaveUnsavedBody": "As alterações do seu perfil ainda não foram salvas. Sair desta página e perdê-las?",
  "leaveWithoutSaving": "Sair sem salvar",
  "stayOnPage": "Ficar na página",
  "exitConfirmTitle": "Backup ou restauração em andamento",
  "exitConfirmBody": "Um backup ou restauração na nuvem está em andamento. Sair agora pode interromper operações de arquivos e deixar dados incompletos ou corrompidos. Tem certeza de que deseja sair?",
  "exitCancel": "Continuar executando",
  "exitForce": "Sair mesmo assim",
  "restoreCloudBackupsTitle": "Restaure seus backups da nuvem neste dispositivo",
  "restoreCloudBackupsBody1": "Encontramos configurações de backup para <strong>{{provider}}</strong>.",
  "restoreCloudBackupsBody2": "Conecte o {{provider}} para continuar e depois abriremos a Central de Recuperação...",
  "remindMeLater": "Lembrar mais tarde",
  "noNever": "Não, nunca",
  "openingSignIn": "Abrindo o login do {{provider}}...",
  "restoreFrom": "Restaurar do {{provider}}",
  "areYouSure": "Tem certeza?",
  "changeDirectoryWarning": "Alterar uma pasta do jogo muda quais pacotes e mundos o Tessaline mostra e gerencia. Continuar?",
  "removeDirectoryWarning": "Parar de analisar {{path}}? Nada na pasta é apagado.",
  "removeAddonTitle": "Remover complemento",
  "dismissCloudAddonTitle": "Descartar complemento da nuvem",
  "removeAddonBody": "Tem certeza de que deseja remover \"{{name}}\"? Os arquivos do pacote serão movidos para a Lixeira.",
  "dismissCloudAddonBody": "Tem certeza de que deseja descartar \"{{name}}\"? Isso remove o cartão de metadados da sua nuvem, sem afetar os arquivos locais.",
  "dismissBothCloudBody": "Tem certeza de que deseja descartar \"{{name}}\" da nuvem e remover os pacotes locais? O cartão de metadados sai da sua nuvem e os arquivos do pacote vão para a Lixeira.",
  "removeDismissMixedBody": "Tem certeza de que deseja remover/descartar os itens selecionados? Os arquivos locais irão para a Lixeira e os metadados da nuvem serão removidos.",
  "removeBothLocalBody": "Tem certeza de que deseja remover os dois pacotes locais de \"{{name}}\"? Os arquivos do pacote serão movidos para a Lixeira.",
  "removeAddonsTitle_one": "Remover {{count}} complemento",
  "removeAddonsTitle_many": "Remover {{count}} complementos",
  "removeAddonsTitle_other": "Remover {{count}} complementos",
  "bulkRemoveBody_one": "Tem certeza de que deseja remover {{count}} complemento? Todos os arquivos selecionados serão movidos para a Lixeira.",
  "bulkRemoveBody_many": "Tem certeza de que deseja remover {{count}} complementos? Todos os arquivos selecionados serão movidos para a Lixeira.",
  "bulkRemoveBody_other": "Tem certeza de que deseja remover {{count}} complementos? Todos os arquivos selecionados serão movidos para a Lixeira.",
  "createNewWorld": "Criar novo mundo",
  "manageWorldPacksTitle": "Gerenciar pacotes do mundo",
  "removeWorld": "Remover mundo",
  "removeWorldBody": "Tem certeza de que deseja remover <strong>{{name}}</strong>? Os arquivos do mundo serão movidos para a Lixeira.",
  "removeWorlds_one": "Remover {{count}} mundo",
  "removeWorlds_many": "Remover {{count}} mundos",
  "removeWorlds_other": "Remover {{count}} mundos",
  "removeWorldsBody_one": "Tem certeza de que deseja remover <strong>{{count}} mundo</strong>? Todos os arquivos do mundo selecionado serão movidos para a Lixeira.",
  "removeWorldsBody_many": "Tem certeza de que deseja remover <strong>{{count}} mundos</strong>? Todos os arquivos dos mundos selecionados serão movidos para a Lixeira.",
  "removeWorldsBody_other": "Tem certeza de que deseja remover <strong>{{count}} mundos</strong>? Todos os arquivos dos mundos selecionados serão movidos para a Lixeira.",
  "deleteProfileTitle": "Excluir perfil",
  "deleteProfileBody": "Tem certeza de que deseja excluir {{name}}? Isso não pode ser desfeito.",
  "applyProfileTitle": "Aplicar perfil a um mundo",
  "applyProfileBody": "Aplique {{name}} a um mundo. Os pacotes de recursos e de comportamento atuais do mundo serão substituídos.",
  "applyProfileSummary": "Serão aplicados: pacotes de recursos, {{rpCount}}; pacotes de comportamento, {{bpCount}}.",
  "missingPacksTitle": "Alguns pacotes não estão instalados",
  "missingPacksBody": "{{name}} contém pacotes que não estão instalados neste PC. Se continuar, apenas os pacotes instalados serão aplicados ao mundo.",
  "addPacksTitle": "Adicionar pacotes ao perfil",
  "disconnectProvider": "Desconectar {{provider}}",
  "disconnectProviderDesc": "Desconectar o {{provider}} em todos os dispositivos conectados? Os backups na nuvem serão mantidos, a menos que você escolha excluí-los abaixo.",
  "switchProvider": "Mudar para {{provider}}",
  "switchProviderConfirm": "Trocar de provedor",
  "switchProviderDesc": "Ao mudar de {{oldProvider}} para {{newProvider}}, o {{oldProvider}} será desconectado e seus backups recomeçarão no {{newProvider}}. Seus backups existentes no {{oldProvider}} ficam intactos, a menos que você os exclua abaixo. Isso muda a conexão em todos os dispositivos conectados.",
  "switchProviderDeleteRemote": "Excluir também meus backups do Tessaline no {{provider}}"
} satisfies TranslationTree;

export const bulk = {
  "selected": "Selecionados: {{count}}",
  "noneSelected": "Nenhum selecionado",
  "exportSelected": "Exportar os mundos selecionados para uma pasta",
  "deleteSelected": "Excluir os mundos selecionados"
} satisfies TranslationTree;

export const sort = {
  "date": "Data",
  "size": "Tamanho",
  "name": "Nome",
  "newestFirst": "Mais recentes primeiro",
  "oldestFirst": "Mais antigos primeiro",
  "largestFirst": "Maiores primeiro",
  "smallestFirst": "Menores primeiro",
  "aToZ": "A → Z",
  "zToA": "Z → A",
  "prefix": "Ordem: ",
  "newest": "Mais recentes",
  "oldest": "Mais antigos",
  "largest": "Maiores",
  "smallest": "Menores"
} satisfies TranslationTree;

export const gameMode = {
  "survival": "Sobrevivência",
  "creative": "Criativo",
  "adventure": "Aventura",
  "spectator": "Espectador",
  "hardcore": "Extremo"
} satisfies TranslationTree;

export const difficulty = {
  "peaceful": "Pacífico",
  "easy": "Fácil",
  "normal": "Normal",
  "hard": "Difícil"
} satisfies TranslationTree;

export const gameRules = {
  "groupGeneral": "Configurações gerais do mundo",
  "groupSpawn": "Ponto de surgimento do mundo",
  "groupPlayer": "Jogador e jogabilidade",
  "groupCombat": "Combate e dano",
  "groupEnvironment": "Mecânicas do mundo e do ambiente",
  "groupCheatsMaster": "Controle principal",
  "groupCycles": "Ambiente e ciclos",
  "groupCommands": "Jogabilidade e comandos",
  "groupAdvanced": "Parâmetros avançados",
  "showCoordinates": "Mostrar coordenadas",
  "immediateRespawn": "Renascimento imediato",
  "pvp": "Fogo amigo",
  "fallDamage": "Dano de queda",
  "fireDamage": "Dano de fogo",
  "drowningDamage": "Dano por afogamento",
  "fireSpreads": "O fogo se espalha",
  "tntExplodes": "A dinamite explode",
  "mobLoot": "Saque de criaturas",
  "naturalRegeneration": "Regeneração natural",
  "tileDrops": "Blocos soltam itens",
  "respawnBlocksExplode": "Blocos de renascimento explodem",
  "daylightCycle": "Ciclo dia/noite",
  "weatherCycle": "Ciclo do clima",
  "mobSpawning": "Surgimento de criaturas",
  "mobGriefing": "Destruição por criaturas",
  "entityDrops": "Entidades soltam itens",
  "keepInventory": "Manter inventário",
  "commandBlocks": "Blocos de comando",
  "educationFeatures": "Recursos do Minecraft Education",
  "randomTickSpeed": "Velocidade de tiques aleatórios",
  "max4096": "máx. 4096"
} satisfies TranslationTree;

export const warning = {
  "achievementsDisabled": "As conquistas serão desativadas",
  "achievementsDisabledCreative": "mudar para o modo Criativo desativa permanentemente as conquistas deste mundo.",
  "achievementsDisabledCheats": "ativar trapaças desativa permanentemente as conquistas deste mundo."
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "O nome do mundo não pode ter mais de 50 caracteres.",
  "worldNameChars": "O nome do mundo contém caracteres inválidos.",
  "profileNameRequired": "O nome do perfil é obrigatório"
} satisfies TranslationTree;

export const status = {
  "unsaved": "Não salvo",
  "unsavedParen": "(não salvo)",
  "installed": "Instalado",
  "missing": "Ausente",
  "verified": "Verificado",
  "notVerified": "Não verificado: procure o e-mail de verificação na sua caixa de entrada.",
  "unsavedChanges": "Você tem alterações não salvas"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "Ícone do perfil",
  "profileName": "Nome do perfil",
  "description": "Descrição",
  "optional": "(opcional)",
  "packs": "Pacotes",
  "displayName": "Nome de exibição",
  "username": "Nome de usuário",
  "email": "E-mail",
  "password": "Senha",
  "emailOrUsername": "E-mail ou nome de usuário",
  "emailAddress": "Endereço de e-mail",
  "verificationCode": "Código de verificação",
  "newPassword": "Nova senha",
  "currentPassword": "Senha atual",
  "emailVerificationCode": "Código de verificação do e-mail",
  "privateProfile": "Perfil privado",
  "privateProfileDesc": "Só você pode ver os dados do seu perfil"
} satisfies TranslationTree;

export const packType = {
  "resource": "Recursos",
  "behavior": "Comportamento",
  "other": "Outros",
  "dev": "Desenv.",
  "addonRpBp": "Complemento · PR + PC",
  "addonDev": "Complemento · PR + PC · Desenv."
} satisfies TranslationTree;

export const pack = {
  "resourcePackVersion": "Pacote de recursos · v{{version}}",
  "behaviorPackVersion": "Pacote de comportamento · v{{version}}"
} satisfies TranslationTree;

export const profile = {
  "packCount_one": "{{count}} pacote",
  "packCount_many": "{{count}} de pacotes",
  "packCount_other": "{{count}} pacotes",
  "packCounts": "{{resource}} de recursos · {{behavior}} de comportamento"
} satisfies TranslationTree;

export const dangerZone = {
  "deleteProfileDesc": "Remove este perfil permanentemente. Os pacotes instalados e os mundos não são afetados."
} satisfies TranslationTree;

export const packPicker = {
  "selectionCount": "{{checked}} selecionados · {{shown}} exibidos"
} satisfies TranslationTree;

export const units = {
  "bytes": " B",
  "kilobytes": " KB",
  "megabytes": " MB",
  "gigabytes": " GB"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "Só é possível descartar metadados da nuvem de recursos ou de comportamento.",
  "authNotConfigured": "Login não configurado",
  "authConfigDesc": "Defina MAIN_VITE_SUPABASE_URL e MAIN_VITE_SUPABASE_PUBLISHABLE_KEY no seu arquivo .env.",
  "allFieldsRequired": "Todos os campos são obrigatórios.",
  "emailPasswordRequired": "E-mail e senha são obrigatórios.",
  "enterEmailAddress": "Digite um endereço de e-mail",
  "fillRequiredFields": "Preencha todos os campos obrigatórios.",
  "noAccountEmail": "Nenhum endereço de e-mail está vinculado a esta conta.",
  "verificationCodeRequired": "O código de verificação é obrigatório.",
  "currentPasswordRequired": "A senha atual é obrigatória.",
  "newPasswordRequired": "A nova senha é obrigatória.",
  "usernameRequired": "O nome de usuário é obrigatório.",
  "usernameSpaces": "O nome de usuário não pode conter espaços.",
  "usernameLength": "O nome de usuário deve ter de {{min}} a {{max}} caracteres.",
  "usernameChars": "O nome de usuário só pode ter letras, números, sublinhados e hifens.",
  "displayNameRequired": "O nome de exibição é obrigatório.",
  "displayNameLength": "O nome de exibição deve ter entre {{min}} e {{max}} caracteres.",
  "emailRequired": "O e-mail é obrigatório.",
  "invalidEmail": "Digite um endereço de e-mail válido.",
  "passwordLength": "A senha deve ter pelo menos {{min}} caracteres.",
  "passwordLetter": "A senha deve ter pelo menos uma letra.",
  "passwordNumber": "A senha deve ter pelo menos um número.",
  "identifierRequired": "O e-mail ou nome de usuário é obrigatório.",
  "signInForBackupProvider": "Entre na sua conta na nuvem antes de conectar um provedor de backup.",
  "service": {
    "noAnswerInTime": "O serviço não respondeu a tempo.",
    "accountUnreachable": "O Tessaline não conseguiu acessar o serviço de contas. Verifique sua conexão e tente novamente.",
    "cloudUnreachable": "O Tessaline não conseguiu acessar o serviço na nuvem. Verifique sua conexão e tente novamente.",
    "updateUnreachable": "O Tessaline não conseguiu acessar o serviço de atualizações. Verifique sua conexão e tente novamente.",
    "accountHttpError": "O serviço de contas respondeu com um erro (HTTP {{status}}). Tente novamente mais tarde.",
    "cloudHttpError": "O serviço na nuvem respondeu com um erro (HTTP {{status}}). Tente novamente mais tarde.",
    "accountUnreadable": "O serviço de contas enviou uma resposta que o Tessaline não conseguiu ler. Tente novamente mais tarde.",
    "cloudUnreadable": "O serviço na nuvem enviou uma resposta que o Tessaline não conseguiu ler. Tente novamente mais tarde.",
    "providerUnreadable": "{{provider}} enviou uma resposta que o Tessaline não conseguiu ler. Tente novamente mais tarde.",
    "providerUnreachable": "O Tessaline não conseguiu acessar {{provider}}: verifique sua conexão.",
    "providerTimeout": "{{provider}} não respondeu a tempo: verifique sua conexão e tente novamente.",
    "storageUnreachable": "O Tessaline não conseguiu acessar seu armazenamento na nuvem: verifique sua conexão.",
    "storageTimeout": "Seu armazenamento na nuvem não respondeu a tempo: verifique sua conexão e tente novamente.",
    "cloudServiceUnreachable": "O Tessaline não conseguiu acessar o serviço na nuvem: verifique sua conexão.",
    "cloudServiceTimeout": "O serviço na nuvem não respondeu a tempo: verifique sua conexão e tente novamente."
  }
} satisfies TranslationTree;

export const toggle = {
  "devPacks": "Pacotes de desenvolvimento"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const profileIcon = {
  "description": "Um ícone exclusivo é gerado para este perfil.",
  "regenerate": "Gerar outro"
} satisfies TranslationTree;

export const skins = {
  "title": "Skins",
  "tabs": {
    "viewer": "Visualizador",
    "editor": "Editor"
  },
  "toast": {
    "failedLoad": "Falha ao carregar a biblioteca de skins: {{error}}"
  },
  "viewer": {
    "library": "Biblioteca de skins",
    "refresh": "Atualizar biblioteca",
    "searchPlaceholder": "Pesquisar skins...",
    "clearSearch": "Limpar pesquisa",
    "skinCount_one": "{{count}} skin",
    "skinCount_many": "{{count}} de skins",
    "skinCount_other": "{{count}} skins",
    "devBadge": "DEV",
    "noSkins": "Nenhuma skin encontrada",
    "noSkinsDesc": "Instale pacotes de skins para começar",
    "noActiveSkin": "Nenhuma skin selecionada",
    "customSkins": "Skins personalizadas",
    "edit": "Editar skin",
    "animations": "Animações",
    "animationIdle": "Parado",
    "animationWalk": "Andar",
    "animationRun": "Correr",
    "animationWave": "Acenar",
    "modelSteve": "Steve",
    "modelAlex": "Alex",
    "modelClassicShort": "Clássico",
    "modelSlimShort": "Fino",
    "resetZoom": "Redefinir zoom",
    "bgDark": "Escuro",
    "bgLight": "Claro",
    "bgTransparent": "Transparente",
    "previewUnavailable": "Pré-visualização 3D indisponível",
    "webglNotSupported": "O WebGL não é compatível com este navegador",
    "failedLoad": "Falha ao carregar a skin"
  },
  "editor": {
    "autosaveRecovered": "Alterações não salvas da skin recuperadas",
    "save": "Salvar",
    "saveShortcut": "Ctrl+S",
    "saved": "Skin salva com sucesso",
    "saveError": "Falha ao salvar a skin",
    "skinCreated": "Nova skin criada",
    "importError": "Falha ao importar a skin",
    "invalidFormat": "Formato de skin inválido. Esperado PNG de 64x64 ou 64x32.",
    "copySuffix": "cópia",
    "undo": "Desfazer",
    "redo": "Refazer",
    "grid": "Mostrar grade",
    "brushSizeValue": "Pincel: {{size}} px",
    "checkerboardTheme": "Tema do xadrez",
    "checkerboardLight": "Claro",
    "checkerboardDark": "Escuro",
    "unsavedChanges": "Você tem alterações não salvas",
    "unsavedChangesDesc": "Deseja salvar as alterações antes de sair?",
    "saveChanges": "Salvar alterações",
    "discardChanges": "Descartar alterações",
    "tools": {
      "pencil": "Lápis",
      "eraser": "Borracha",
      "fill": "Preencher",
      "picker": "Conta-gotas",
      "pencilShortcut": "P",
      "eraserShortcut": "E",
      "fillShortcut": "G",
      "pickerShortcut": "I"
    },
    "colors": {
      "recent": "Cores recentes"
    },
    "bodyParts": {
      "previewTitle": "Partes 3D",
      "showAll": "Mostrar tudo",
      "hidePart": "Ocultar {{part}}",
      "showPart": "Mostrar {{part}}",
      "head": "Cabeça",
      "body": "Corpo",
      "rightArm": "Braço direito",
      "leftArm": "Braço esquerdo",
      "rightLeg": "Perna direita",
      "leftLeg": "Perna esquerda"
    },
    "region": {
      "face": {
        "top": "Parte de cima",
        "bottom": "Parte de baixo",
        "right": "Lado direito",
        "left": "Lado esquerdo",
        "front": "Frente",
        "back": "Costas"
      },
      "layer": {
        "base": "Camada base",
        "outer": "Camada externa"
      },
      "unused": "Área não usada (não aparece no jogo)"
    },
    "paintLayer": {
      "label": "Camada de pintura",
      "auto": "Automático",
      "base": "Base",
      "outer": "Externa",
      "autoHint": "Pinta a camada sob o cursor e permanece nela durante todo o traço",
      "baseHint": "Pinta apenas a camada base. A camada externa fica esmaecida para você ver o que há embaixo",
      "outerHint": "Pinta apenas a camada externa, incluindo os espaços vazios"
    },
    "view": {
      "view2d": "Layout 2D",
      "view3d": "Layout 3D",
      "zoomIn": "Aproximar",
      "zoomOut": "Afastar",
      "resetView": "Redefinir visualização"
    },
    "templates": {
      "title": "Modelos",
      "blank": "Em branco",
      "steve": "Steve",
      "alex": "Alex"
    },
    "landing": {
      "title": "Editor de skins",
      "subtitle": "Crie, importe e edite skins do Minecraft",
      "newSkin": "Nova skin",
      "newSkinDesc": "Comece com uma tela em branco ou um modelo",
      "openLibrary": "Abrir da biblioteca",
      "openLibraryDesc": "Edite uma skin existente da sua biblioteca",
      "importFile": "Importar arquivo",
      "importFileDesc": "Importe um arquivo PNG como nova skin",
      "recent": "Abrir recente",
      "noRecent": "Nenhuma skin recente. Crie ou importe uma para começar.",
      "justNow": "Agora mesmo",
      "minutesAgo_one": "há {{count}} min",
      "minutesAgo_many": "há {{count}} min",
      "minutesAgo_other": "há {{count}} min",
      "hoursAgo_one": "há {{count}} h",
      "hoursAgo_many": "há {{count}} h",
      "hoursAgo_other": "há {{count}} h",
      "daysAgo_one": "há {{count}} dia",
      "daysAgo_many": "há {{count}} dias",
      "daysAgo_other": "há {{count}} dias",
      "searchPlaceholder": "Pesquisar skins...",
      "noSkinsInLibrary": "Nenhuma skin encontrada"
    },
    "newDialog": {
      "title": "Nova skin",
      "nameLabel": "Nome da skin",
      "namePlaceholder": "Nova skin",
      "create": "Criar",
      "blankDesc": "Comece com uma tela transparente",
      "steveDesc": "Use o modelo original do Steve",
      "alexDesc": "Use o modelo original da Alex"
    },
    "saveAsDialog": {
      "title": "Salvar como",
      "nameLabel": "Nome da nova skin",
      "namePlaceholder": "Cópia da skin",
      "save": "Salvar"
    },
    "fileMenu": {
      "label": "Arquivo",
      "newSkin": "Nova skin",
      "openLibrary": "Abrir da biblioteca",
      "importFile": "Importar arquivo",
      "openRecent": "Abrir recente",
      "save": "Salvar",
      "saveAs": "Salvar como",
      "saveAsPng": "Salvar como PNG",
      "close": "Fechar"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "Fazendo backup {{percent}}%",
  "byosRestoring": "Restaurando {{percent}}%",
  "byosWorking": "Fazendo backup…"
} satisfies TranslationTree;

export const install = {
  "title": "Instalar",
  "subtitle": "Instale pacotes de complementos, mundos e skins",
  "installing": "Instalando...",
  "installingDesc": "Cada origem é inspecionada e apenas o conteúdo válido é instalado",
  "browseFiles": "Procurar arquivos",
  "browseFolders": "Procurar pastas",
  "dragDropTitle": "Arraste e solte arquivos ou pastas de complementos",
  "dropFilesHere": "Solte os arquivos ou pastas aqui!",
  "clickToBrowse": "ou escolha arquivos ou pastas abaixo",
  "folderFormat": "pasta",
  "installedCount_one": "{{count}} destino instalado",
  "installedCount_many": "{{count}} destinos instalados",
  "installedCount_other": "{{count}} destinos instalados",
  "filesNeedingAttention_one": "com {{count}} arquivo que precisa de atenção",
  "filesNeedingAttention_many": "com {{count}} arquivos que precisam de atenção",
  "filesNeedingAttention_other": "com {{count}} arquivos que precisam de atenção",
  "installationFailed": "A instalação falhou.",
  "processLog": "Registro do processo",
  "detailsShow": "Detalhes",
  "detailsHide": "Ocultar detalhes",
  "kind": {
    "pack": "Pacote",
    "bundle": "Conjunto",
    "world": "Mundo",
    "java_shader": "Pacote de shaders da Java Edition",
    "java_resource_pack": "Pacote de recursos da Java Edition",
    "unknown": "Desconhecido"
  },
  "action": {
    "installed": "Instalado",
    "updated": "Atualizado",
    "downgraded": "Revertido",
    "reinstalled": "Reinstalado"
  },
  "status": {
    "skipped": "Ignorado",
    "installed": "Instalado",
    "partial": "Parcial",
    "failed": "Falhou"
  },
  "dependency": {
    "missingNamed": "{{pack}} precisa de um pacote complementar que não está instalado (ID: {{uuid}}). Baixe-o na mesma página de download e instale-o.",
    "missing": "O pacote foi instalado, mas um ou mais pacotes complementares necessários não foram encontrados. Verifique a página de download e instale todos os pacotes complementares necessários.",
    "missingBundle": "Os pacotes disponíveis foram instalados. Este conjunto faz referência a um pacote complementar adicional que não foi incluído, mas o complemento ainda pode funcionar normalmente. Se notar algum problema, verifique a página de download original ou entre em contato com o criador."
  },
  "issue": {
    "noContent": "Nenhum pacote ou mundo do Minecraft: Bedrock Edition foi encontrado nele: verifique se você baixou a versão para Bedrock Edition.",
    "copyFailed": "Não foi possível copiar os arquivos para a pasta do jogo: verifique o espaço livre em disco e instale novamente.",
    "trashFailed": "Instalado, mas o arquivo baixado não pôde ser movido para a lixeira: exclua-o você mesmo se não precisar mais dele.",
    "damaged": "O arquivo está danificado ou incompleto: baixe-o novamente.",
    "fileNotFound": "O arquivo não está mais lá: foi movido ou excluído. Escolha-o de novo no local onde está agora.",
    "unsupportedType": "Este tipo de arquivo não pode ser instalado: escolha um arquivo .mcpack, .mcaddon, .mcworld, .mctemplate ou .zip, ou uma pasta.",
    "unsafePaths": "O arquivo tenta gravar fora da própria pasta, por isso não foi instalado: obtenha-o de uma fonte confiável.",
    "unsafeSourceFolder": "Esta pasta fica dentro da pasta de dados do jogo: escolha o arquivo ou a pasta baixados.",
    "tooLarge": "O arquivo é grande demais ou contém arquivos demais para ser instalado com segurança.",
    "duplicate": "O mesmo pacote aparece duas vezes nesta instalação: apenas uma cópia foi instalada.",
    "javaShader": "Este é um pacote de shaders do Minecraft Java Edition: o Bedrock Edition não pode usá-lo."
  },
  "javaResourcePack": "Este parece ser um pacote de recursos do Minecraft Java Edition. A Bedrock Edition não pode instalar pacotes de recursos Java.",
  "report": {
    "button": "Relatar problema",
    "tooltip": "Envie o manifesto deste complemento e o erro ao desenvolvedor para que possa ser corrigido. Nenhum caminho de arquivo ou dado pessoal é incluído.",
    "sending": "Enviando…",
    "sentShort": "Relatado",
    "sent": "Obrigado! Seu relatório foi enviado.",
    "failed": "Não foi possível enviar o relatório."
  },
  "section": {
    "installedItems": "Itens instalados",
    "repairsApplied": "Reparos aplicados",
    "needsAttention": "Precisa de atenção"
  },
  "repairs": {
    "extractedPacks_one": "{{count}} pacote extraído deste arquivo",
    "extractedPacks_many": "{{count}} pacotes extraídos deste arquivo",
    "extractedPacks_other": "{{count}} pacotes extraídos deste arquivo"
  },
  "icon": {
    "missing": "Este pacote não tem ícone",
    "suggest": "Criamos um para você. Adicione-o para usá-lo no Minecraft.",
    "regenerate": "Gerar outro",
    "save": "Adicionar ícone",
    "saving": "Adicionando...",
    "saved": "Ícone adicionado ao pacote.",
    "saveFailed": "Não foi possível adicionar o ícone: {{error}}"
  },
  "downgrade": {
    "kept": "A versão mais recente {{installed}} já instalada foi mantida; a versão {{incoming}} não foi instalada.",
    "keptUnknown": "A versão mais recente já instalada foi mantida; a mais antiga não foi instalada.",
    "title": "Instalar versões mais antigas?",
    "body": "Um ou mais arquivos selecionados são mais antigos do que o que já está instalado.",
    "confirm": "Instalar as versões mais antigas mesmo assim?",
    "button": "Instalar versões antigas",
    "cancelled": "Instalação de versões antigas de complementos cancelada."
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "Descubra e baixe criações da comunidade",
  "searchPlaceholder": "Pesquisar projetos...",
  "sortLabel": "Ordenar projetos",
  "categoryLabel": "Categorias de projetos",
  "sort": {
    "updated": "Atualizados recentemente",
    "newest": "Mais novos",
    "popular": "Mais populares",
    "random": "Aleatório"
  },
  "filters": {
    "all": "Todos os projetos",
    "addon": "Complemento",
    "texture": "Pacote de texturas",
    "world": "Mundo / Modelo",
    "script": "Script / Utilitário",
    "skin": "Pacote de skins"
  },
  "category": {
    "addon": "Complemento",
    "texture": "Pacote de texturas",
    "world": "Mundo/Mapa",
    "script": "Script",
    "skin": "Skin"
  },
  "by": "por",
  "connectionError": "Falha ao conectar ao mercado online.",
  "connectionErrorDesc": "Não foi possível acessar o serviço do mercado. Verifique sua conexão de rede e tente novamente.",
  "noProjects": "Nenhum projeto encontrado",
  "noProjectsHint": "Tente ajustar os filtros ou a pesquisa.",
  "showingRange": "Mostrando {{first}}–{{last}} de {{total}} projetos",
  "backToBrowse": "Voltar para a lista",
  "getPack": "Obter pacote",
  "tabs": {
    "description": "Descrição",
    "gallery": "Galeria e mídia"
  },
  "noScreenshots": "Nenhuma captura de tela disponível",
  "previousScreenshot": "Captura anterior",
  "nextScreenshot": "Próxima captura",
  "projectInfo": "Informações do projeto",
  "version": "Versão",
  "updated": "Atualizado",
  "installs": "Instalações",
  "status": "Situação",
  "verified": "Verificado",
  "getContent": "Obter conteúdo",
  "downloadCurseforge": "Baixar do CurseForge",
  "downloadMcpedl": "Baixar do MCPEDL",
  "wiki": "Wiki / Documentação",
  "sourceCode": "Código-fonte",
  "loading": "Carregando projetos...",
  "loadingDetails": "Carregando detalhes do projeto...",
  "noDownloadLink": "Este projeto não tem uma página no CurseForge para baixar.",
  "noProjectsYet": "O marketplace ainda não tem projetos para mostrar."
} satisfies TranslationTree;

export const auth = {
  "createAccount": "Crie sua conta",
  "welcomeBack": "Boas-vindas de volta",
  "signupSubtitle": "Entre para o Tessaline para sincronizar seu perfil e suas configurações.",
  "signinSubtitle": "Entre para acessar seu perfil e suas configurações salvas.",
  "createAccountTab": "Criar conta",
  "signInTab": "Entrar",
  "signUpWithGoogle": "Cadastrar-se com o Google",
  "signUpWithXbox": "Cadastrar-se com o Xbox",
  "signInWithGoogle": "Entrar com o Google",
  "signInWithXbox": "Entrar com o Xbox",
  "googleSignInBrowserOpened": "Uma janela do navegador foi aberta para entrar com o Google. Conclua o login lá e depois volte aqui.",
  "googleSignInFailed": "Não foi possível iniciar o login com o Google.",
  "xboxSignInBrowserOpened": "Uma janela do navegador foi aberta para entrar com o Xbox. Conclua o login lá e depois volte aqui.",
  "xboxSignInFailed": "Não foi possível iniciar o login com o Xbox.",
  "or": "ou",
  "passwordHint": "Use pelo menos 8 caracteres com uma letra e um número.",
  "usernameHint": "3-24 caracteres: letras, números, _, -",
  "checkingUsername": "Verificando a disponibilidade do nome de usuário...",
  "checkingError": "Erro ao verificar o nome de usuário. Tente novamente.",
  "usernameAvailable": "O nome de usuário está disponível.",
  "usernameTaken": "Esse nome de usuário já está em uso.",
  "accountCreated": "Conta criada",
  "verificationSent": "Enviamos um e-mail de verificação para {{email}}. Você pode verificar digitando o código de 6 dígitos abaixo ou clicando no link do e-mail.",
  "verificationOptions": "Escolha uma das opções abaixo para verificar sua conta.",
  "verificationCodeLabel": "Código de verificação de 6 dígitos",
  "verificationCodeHint": "Digite o código do seu e-mail de verificação.",
  "invalidVerificationCode": "O código de verificação deve ter exatamente 6 dígitos.",
  "noPendingVerification": "Nenhum e-mail de verificação pendente encontrado. Crie sua conta novamente.",
  "enterVerificationCode": "Digite o código de verificação de 6 dígitos do seu e-mail.",
  "preferEmailLink": "Prefere usar o link do e-mail? Clique nele na sua caixa de entrada e continue aqui.",
  "checkEmailTitle": "Confira seu e-mail",
  "checkEmailLinkSent": "Enviamos um link de verificação para {{email}}. Abra-o e volte aqui para concluir o login.",
  "checkEmailLinkSentNoAddress": "Enviamos um link de verificação para o seu e-mail. Abra-o e volte aqui para concluir o login.",
  "checkEmailAutoHint": "O Tessaline verifica de novo quando você volta para esta janela. Não encontrou o e-mail? Procure na pasta de spam.",
  "forgotPassword": "Esqueceu a senha?",
  "forgotDesc": "Digite seu e-mail e enviaremos um link para redefinir sua senha.",
  "resetLinkSent": "Se alguma conta usa {{email}}, enviamos a ela um link para escolher uma nova senha. Abra-o, defina a nova senha e depois entre aqui.",
  "forgotCodeDesc": "Um código de verificação foi enviado para o seu e-mail. Digite-o abaixo junto com a nova senha.",
  "usernameEditHint": "Clique em Editar para mudar seu nome de usuário.",
  "usernameUnchanged": "O nome de usuário não foi alterado.",
  "passwordMustBeDifferent": "A nova senha deve ser diferente da senha atual.",
  "checkInbox": "Procure o código de reautenticação na sua caixa de entrada.",
  "verifyEmailBanner": "Verifique seu endereço de e-mail para liberar todos os recursos.",
  "googleConnectedAs": "Conectado como {{email}}",
  "googleConnected": "Conta do Google conectada",
  "googleNotConnected": "Não conectado",
  "connectGoogle": "Conectar Google",
  "googleConnectBrowserOpened": "Uma janela do navegador foi aberta para conectar o Google. Conclua o processo lá e depois volte aqui.",
  "googleConnectFailed": "Não foi possível iniciar a vinculação da conta do Google.",
  "xboxConnectedAs": "Conectado como {{email}}",
  "xboxConnected": "Conta do Xbox conectada",
  "xboxNotConnected": "Não conectado",
  "connectXbox": "Conectar Xbox",
  "xboxConnectBrowserOpened": "Uma janela do navegador foi aberta para conectar o Xbox. Conclua o processo lá e depois volte aqui.",
  "xboxConnectFailed": "Não foi possível iniciar a vinculação da conta do Xbox."
} satisfies TranslationTree;

export const avatar = {
  "formatHint": "PNG, JPG, JPEG, WEBP · máx. 2 MB · cortada e redimensionada para 512×512",
  "uploadCustom": "Enviar avatar personalizado",
  "customAvatarAlt": "Avatar personalizado",
  "custom": "Personalizado",
  "avatarAlt": "Foto de perfil"
} satisfies TranslationTree;

export const section = {
  "profile": "Perfil",
  "security": "Segurança",
  "avatar": "Foto de perfil",
  "avatarDesc": "Use um avatar embutido ou envie sua própria imagem de perfil",
  "identity": "Identidade",
  "privacy": "Privacidade",
  "changePassword": "Alterar senha",
  "changePasswordDesc": "Digite sua senha atual, escolha uma nova e confirme com um código enviado por e-mail",
  "accountEmail": "E-mail da conta",
  "accountEmailDesc": "O endereço de e-mail vinculado a esta conta",
  "googleAccount": "Conta do Google",
  "googleAccountDesc": "Vincule uma conta do Google para entrar mais rápido",
  "xboxAccount": "Conta do Xbox",
  "xboxAccountDesc": "Vincule uma conta do Xbox para entrar mais rápido"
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
