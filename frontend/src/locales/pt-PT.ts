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
        "keepAppOpen": "Mantenha a aplicação aberta por um momento.",
        "checkingBackup": "A verificar a cópia escolhida antes de restaurar.",
        "cleaningUpRestore": "A limpar e a concluir o restauro.",
        "countOf": "{{completed}} de {{total}}",
        "lookingForChanges": "A procurar alterações para sincronizar.",
        "puttingFilesBack": "A repor os seus ficheiros no lugar.",
        "restoringFiles": "A restaurar ficheiros: {{countText}}",
        "scanning": "A analisar itens: {{countText}}",
        "sendingChanges": "A enviar os ficheiros alterados para a nuvem.",
        "uploadingFiles": "A enviar ficheiros: {{countText}}",
        "wrappingUp": "A concluir e a guardar o estado final.",
        "writingSnapshot": "A escrever os detalhes da versão da cópia."
      },
      "title": "Backup na nuvem",
      "description": "Faça backup dos seus mundos, pacotes e skins no seu próprio armazenamento na nuvem.",
      "unavailableTitle": "O backup na nuvem não está disponível",
      "health": {
        "reconnect": {
          "title": "Volte a ligar o {{provider}} para continuar a fazer cópias",
          "desc": "O acesso à sua conta {{provider}} expirou ou foi removido. As suas cópias existentes estão seguras. Volte a ligar uma vez e todos os seus dispositivos com sessão iniciada o poderão usar de novo."
        },
        "off": {
          "title": "A cópia de segurança na nuvem está desativada",
          "desc": "Nada de novo está a ser copiado. As suas cópias existentes continuam no {{provider}}."
        },
        "quota": {
          "title": "O seu armazenamento {{provider}} está cheio",
          "desc": "Não foi possível guardar a última cópia. Liberte espaço no {{provider}}, copie menos coisas ou mantenha menos pontos de cópia e tente novamente."
        },
        "restoreAvailable": {
          "title": "Foram encontradas cópias que não estão neste PC",
          "desc": "O seu {{provider}} tem mundos ou pacotes que faltam aqui. Restaure-os para os recuperar."
        },
        "failing": {
          "title": "A última cópia não terminou",
          "desc": "Motivo: {{error}}",
          "retry": "Voltaremos a tentar {{when}}."
        },
        "firstBackup": {
          "title": "Pronto para a sua primeira cópia",
          "desc": "Verifique abaixo o que será copiado e inicie a sua primeira cópia. A primeira pode demorar se tiver mundos grandes."
        },
        "stale": {
          "title": "A sua última cópia foi {{time}}",
          "desc": "Há algum tempo que nada é copiado. Deixe a aplicação aberta à hora da cópia ou faça uma cópia agora."
        },
        "protected": {
          "title": "O seu conteúdo tem cópia de segurança",
          "desc": "Última cópia {{time}}, guardada no {{provider}}.",
          "descNoDate": "Guardado no {{provider}}."
        },
        "catchUpNote": "Se a aplicação estiver fechada a essa hora, a cópia é feita no arranque seguinte.",
        "factItems": "Itens na cópia",
        "factLast": "Última cópia",
        "factNext": "Próxima cópia",
        "factPoints": "Pontos de cópia",
        "minecraftBlocksBackup": "Feche o Minecraft para fazer a cópia. Copiar com o jogo aberto pode guardar um mundo escrito a meio.",
        "minecraftOpen": "O Minecraft está aberto. As cópias esperam até o fechar.",
        "never": "Nunca",
        "nextManual": "Só quando escolher Criar cópia agora",
        "nextStartup": "Quando a aplicação arrancar",
        "retryAt": "Nova tentativa {{when}}",
        "startFirstBackup": "Iniciar a primeira cópia",
        "turnOn": "Ativar a cópia de segurança na nuvem",
        "whenOn": "{{day}} às {{time}}",
        "whenToday": "hoje às {{time}}",
        "whenTomorrow": "amanhã às {{time}}"
      },
      "backupNow": "Criar cópia agora",
      "backupVersions": "Pontos de cópia guardados",
      "connected": "{{provider}} ligado.",
      "connectedWithEmail": "{{provider}} ligado ({{email}}).",
      "connection": "Ligação",
      "dismiss": "Ignorar",
      "enableByos": "Ativar a cópia de segurança na nuvem",
      "saved": "Guardado",
      "storageCalculating": "Armazenamento de cópias usado por esta aplicação: a calcular...",
      "storageProvider": "Fornecedor de armazenamento",
      "storageUnavailable": "Armazenamento de cópias usado por esta aplicação: indisponível.",
      "storageUsed": "Armazenamento de cópias usado por esta aplicação: {{bytes}}{{updating}}",
      "switchProviderDesc": "As cópias vão para um fornecedor de cada vez. A mudança aplica-se a todos os seus dispositivos com sessão iniciada.",
      "turnOffDesc": "Desativada, nada de novo é copiado. As suas cópias existentes são mantidas.",
      "whatToBackup": "O que copiar",
      "whatToBackupDesc": "Escolha que tipos de conteúdo e que itens entram nas suas cópias de segurança.",
      "scopeKeepNote": "Desmarcar um tipo para as novas cópias dele. As cópias já guardadas ficam até expirarem.",
      "retentionOptions": {
        "5": "5 pontos de cópia (armazenamento mínimo na nuvem)",
        "10": "10 pontos de cópia (recomendado)",
        "15": "15 pontos de cópia (histórico máximo)"
      },
      "retentionOptionsCustom_one": "{{count}} ponto de cópia",
      "retentionOptionsCustom_many": "{{count}} de pontos de cópia",
      "retentionOptionsCustom_other": "{{count}} pontos de cópia",
      "retentionSpan": {
        "days_one": "Com cópias diárias, pode recuar pelo menos {{count}} dia. Os dias sem alterações não gastam pontos de cópia.",
        "days_many": "Com cópias diárias, pode recuar pelo menos {{count}} de dias. Os dias sem alterações não gastam pontos de cópia.",
        "days_other": "Com cópias diárias, pode recuar pelo menos {{count}} dias. Os dias sem alterações não gastam pontos de cópia.",
        "weeks_one": "Com cópias semanais, pode recuar pelo menos {{count}} semana. As semanas sem alterações não gastam pontos de cópia.",
        "weeks_many": "Com cópias semanais, pode recuar pelo menos {{count}} de semanas. As semanas sem alterações não gastam pontos de cópia.",
        "weeks_other": "Com cópias semanais, pode recuar pelo menos {{count}} semanas. As semanas sem alterações não gastam pontos de cópia.",
        "untimed": "Cada cópia que encontra alterações gasta um ponto de cópia. Quando o limite é atingido, o mais antigo é removido."
      },
      "account": {
        "resolving": "A carregar a ligação da sua conta…",
        "unavailable": "O serviço de ligação está indisponível. As suas cópias estão seguras; voltaremos a tentar.",
        "migration_conflict": "Este dispositivo tem outra ligação à nuvem. Escolha qual usar.",
        "legacy_owner_required": "Confirme que a ligação guardada neste dispositivo pertence à sua conta.",
        "disconnect_pending": "A desligação está pendente e será repetida quando estiver online.",
        "description": "A ligação ao seu armazenamento fica guardada na sua conta, para que todos os seus dispositivos com sessão iniciada a possam usar.",
        "reconnect": "Voltar a ligar {{provider}}",
        "replace": "Substituir a ligação da conta",
        "replaceConfirm": "Substituir a ligação em todos os dispositivos pela deste dispositivo? As cópias existentes serão mantidas.",
        "retryDisconnect": "Tentar desligar novamente",
        "saved": "A sua ligação foi guardada em segurança na sua conta.",
        "useAccount": "Usar a ligação da conta",
        "associate": "Guardar nesta conta"
      },
      "setup": {
        "title": "Faça cópias dos seus mundos e pacotes",
        "desc": "O Tessaline guarda cópias dos seus mundos, pacotes e skins no seu próprio Google Drive ou Dropbox. Os ficheiros ficam no seu armazenamento e pode restaurá-los neste PC ou noutro.",
        "step1": "Ligue o seu armazenamento",
        "step2": "Escolha o que copiar",
        "step3": "Faça a sua primeira cópia",
        "connectHint": "Ligar e iniciar sessão"
      },
      "itemScope": {
        "modeLabel": "Itens a copiar",
        "everything": "Todos os itens dos tipos marcados",
        "everythingDesc": "Os novos itens destes tipos são copiados automaticamente. Pode ainda ignorar itens específicos.",
        "chosen": "Copiar apenas os itens que eu escolher",
        "chosenDesc": "Apenas os itens que escolher. Os itens novos só são copiados depois de os adicionar.",
        "skippedTitle": "Itens ignorados",
        "skippedCount": "Ignorados: {{count}}",
        "skippedNone": "Nada é ignorado.",
        "includedCount": "Ativados individualmente: {{count}}",
        "chooseSkipped": "Escolher itens a ignorar",
        "chosenTitle": "Itens escolhidos",
        "chosenCount": "Escolhidos: {{count}}",
        "chosenNone": "Ainda não escolheu nada, por isso nada será copiado.",
        "chooseItems": "Escolher itens",
        "typesLabel": "Tipos a copiar",
        "typesLockedNote": "Os tipos aplicam-se quando todos os itens são copiados. Com itens escolhidos, só é copiado o que selecionar.",
        "localNote": "Os itens que escolhe ou ignora ficam guardados apenas neste PC.",
        "saveFailed": "Não foi possível guardar a definição.",
        "picker": {
          "titleSkip": "Escolher itens a ignorar",
          "titleChoose": "Escolher itens a copiar",
          "descSkip": "Marque o que não quer nas suas cópias. Tudo o resto é copiado, incluindo itens que adicionar mais tarde.",
          "descChoose": "Só os itens marcados são copiados. Os itens adicionados mais tarde só são copiados quando os marcar aqui.",
          "dev": "Desenvolvimento",
          "empty": "Não foram encontrados mundos, pacotes nem skins neste PC.",
          "keepNote": "As cópias já guardadas de itens ignorados ficam até saírem dos seus pontos de cópia.",
          "loadFailed": "Não foi possível listar os itens deste PC: {{error}}",
          "loading": "A procurar os seus mundos, pacotes e skins…",
          "needOne": "Marque pelo menos um item.",
          "noMatches": "Nenhum item corresponde à sua pesquisa.",
          "search": "Pesquisar por nome",
          "skipNone": "Nada ignorado. Todos os {{total}} itens são copiados.",
          "skipSummary": "A ignorar {{count}} de {{total}}",
          "skippedTag": "Ignorado",
          "summary": "Serão copiados: {{count}} de {{total}}",
          "filter": {
            "all": "Todos",
            "worlds": "Mundos",
            "addons": "Extras",
            "resource": "Recursos",
            "behavior": "Comportamento",
            "skins": "Aparências"
          }
        }
      },
      "progress": {
        "backupInProgress": "Cópia em curso",
        "checkingFiles": "A verificar os seus ficheiros",
        "finishingBackup": "A concluir a cópia",
        "finishingRestore": "A concluir o restauro",
        "preparingRestore": "A preparar o restauro",
        "restoreInProgress": "Restauro em curso",
        "restoring": "A restaurar os seus ficheiros",
        "saving": "A guardar a sua cópia",
        "uploading": "A enviar os ficheiros alterados",
        "workingOnBackup": "A trabalhar na sua cópia"
      },
      "schedule": {
        "title": "Agendamento e histórico",
        "desc": "Quando as cópias são feitas e quantos pontos de cópia são mantidos.",
        "label": "Agendamento",
        "manualOnly": "Apenas manual",
        "daily": "Diária",
        "weekly": "Semanal",
        "startupOnly": "Apenas no arranque",
        "dailyBackupTime": "Hora da cópia diária",
        "weeklyBackupDay": "Dia da cópia semanal",
        "weeklyBackupTime": "Hora da cópia semanal"
      },
      "scope": {
        "worlds": "Mundos",
        "resourcePacks": "Pacotes de recursos",
        "behaviorPacks": "Pacotes de comportamento",
        "skins": "Aparências",
        "includeDevPacks": "Incluir pacotes de desenvolvimento"
      },
      "recovery": {
        "title": "Central de recuperação",
        "restoreFromBackup": "Restaurar a partir da cópia de segurança",
        "refreshList": "Atualizar lista",
        "restoreEverything": "Restaurar tudo",
        "restoreEverythingDesc": "Trazer de volta cada item guardado que esteja faltando ou desatualizado neste PC",
        "restoreSelected_one": "Restaurar selecionados ({{count}})",
        "restoreSelected_many": "Restaurar selecionados ({{count}})",
        "restoreSelected_other": "Restaurar selecionados ({{count}})",
        "searchPlaceholder": "Procurar por nome...",
        "clearSearch": "Limpar procura",
        "filterAll": "Todo o conteúdo",
        "filterWorlds": "Mundos",
        "filterResourcePacks": "Pacotes de recursos",
        "filterBehaviorPacks": "Pacotes de comportamento",
        "filterSkins": "Aparências",
        "sortLabel": "Ordenar por",
        "sortRecent": "Guardados recentemente",
        "sortName": "Nome (A-Z)",
        "sortVersions": "Número de versões",
        "savedItems": "Itens guardados",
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
        "lastBackup": "Última cópia: {{date}}",
        "versionTimeline": "Versões da cópia",
        "latestVersion": "Mais recente",
        "changedFilesCount_one": "Ficheiros alterados: {{count}}",
        "changedFilesCount_many": "Ficheiros alterados: {{count}}",
        "changedFilesCount_other": "Ficheiros alterados: {{count}}",
        "restoreToMinecraft": "Restaurar no Minecraft",
        "inProgress": "Recuperação em curso",
        "preparing": "A preparar a recuperação",
        "noItemSelected": "Selecione um item da lista para ver o histórico de versões e as opções de recuperação.",
        "noMatchingItems": "Nenhum item corresponde ao seu filtro ou procura.",
        "noSavedItems": "Ainda não há versões de cópia. Faça uma cópia de segurança primeiro e depois volte aqui para ver os itens guardados ou recuperá-los mais tarde.",
        "noSavedItemsYet": "Ainda não há itens guardados",
        "itemTypeWorld": "Mundo",
        "itemTypeResource": "Pacote de recursos",
        "itemTypeBehavior": "Pacote de comportamento",
        "itemTypeSkin": "Aparência",
        "itemFallback": "Elemento",
        "statusModifiedLocally": "Modificado localmente",
        "statusNotOnDevice": "Não instalado no momento",
        "statusNewerInCloud": "Versão mais nova na nuvem",
        "statusInSync": "Tudo está sincronizado",
        "descModifiedLocallyWorld": "Seu mundo neste PC é diferente desta cópia. Antes de qualquer mudança, você escolherá restaurá-lo como uma cópia separada ou substituí-lo.",
        "descModifiedLocallyItem": "A cópia neste PC é diferente desta cópia. Antes de qualquer mudança, você escolherá mantê-la ou substituí-la.",
        "descNotOnDevice": "Este item está guardado na sua cópia, mas falta no Minecraft. Restaure para instalá-lo.",
        "descNewerInCloud": "Esta versão da cópia tem mudanças que não foram aplicadas localmente. Restaure para atualizar.",
        "descInSync": "Seus ficheiros locais correspondem a este ponto da cópia. Nenhuma recuperação é necessária.",
        "everythingInSync": "Tudo está sincronizado",
        "exportAsWorld": "Exportar como .mcworld",
        "exportAsPack": "Exportar como .mcpack",
        "exportSuccess": "{{name}} exportado com sucesso",
        "exportFailed": "Falha ao exportar: {{error}}",
        "missingContentBanner": "Alguns itens guardados não estão neste PC. Restaure tudo para trazê-los de volta ou escolha itens abaixo.",
        "minecraftBlocksRestore": "Feche o Minecraft para restaurar. Restaurar com o jogo aberto pode danificar seus mundos.",
        "started": "Recuperação iniciada",
        "done": "Restauração concluída.",
        "copyNote": "Mundos restaurados como cópias aparecem na sua lista de mundos com \"(Restored\" e a data depois do nome.",
        "partial": "A restauração terminou, mas alguns ficheiros não puderam ser restaurados. Tente de novo ou restaure esses itens um de cada vez.",
        "selectVersion": "Selecione uma versão da cópia antes de restaurar.",
        "selectItemFirst": "Selecione pelo menos um item para restaurar.",
        "chooseVersion": "Escolha a versão da cópia",
        "loadFailed": "Falha ao carregar as versões da cópia: {{error}}",
        "confirm": {
          "recoverAllTitle": "Recuperar todos os itens",
          "restoreSelectedTitle_one": "Restaurar itens selecionados ({{count}})",
          "restoreSelectedTitle_many": "Restaurar itens selecionados ({{count}})",
          "restoreSelectedTitle_other": "Restaurar itens selecionados ({{count}})",
          "restoringFrom": "A restaurar todos os itens de:",
          "snapshotLabel": "Ponto de cópia",
          "changedFiles_one": "{{count}} ficheiro alterado",
          "changedFiles_many": "{{count}} ficheiros alterados",
          "changedFiles_other": "{{count}} ficheiros alterados",
          "restoreFromSummary": "Verifique o que vai mudar neste PC antes de restaurar.",
          "statInSync": "Sincronizados",
          "statToRestore": "A restaurar",
          "statConflicts": "Conflitos",
          "noConflicts": "Isto vai restaurar {{missing}} item(ns) ausente(s) e atualizar {{pending}} item(ns) a partir do sua cópia. Itens já atualizados não serão alterados.",
          "hasConflicts_one": "{{count}} item tem modificações locais diferentes da cópia.",
          "hasConflicts_many": "{{count}} itens têm modificações locais diferentes da cópia.",
          "hasConflicts_other": "{{count}} itens têm modificações locais diferentes da cópia.",
          "policyTitle": "Regra de resolução de conflitos",
          "policySafe": "Modo seguro (recomendado)",
          "policySafeDesc": "Restaurar mundos em conflito como novas cópias e manter pacotes/aparências locais. Nenhum trabalho local existente será substituído.",
          "policySkip": "Ignorar itens em conflito",
          "policySkipDesc": "Restaurar apenas os itens ausentes. Manter intactos todos os mundos, pacotes e aparências modificados localmente.",
          "policyCustom": "Revisar cada item",
          "policyCustomDesc": "Abrir o resolvedor de conflitos item por item para decidir o que fazer com cada item em conflito.",
          "policyOverwrite": "Substituir todas as alterações locais",
          "policyOverwriteDesc": "Substituir todos os ficheiros locais pelas versões da cópia. Atenção: alterações locais não guardadas serão perdidas.",
          "proceed": "Prosseguir com a recuperação",
          "selectedNotInSnapshot_one": "{{count}} item selecionado não está neste ponto de cópia e não será restaurado. Escolha outro ponto de cópia acima ou restaure-o pelo próprio histórico de versões.",
          "selectedNotInSnapshot_many": "{{count}} itens selecionados não estão neste ponto de cópia e não serão restaurados. Escolha outro ponto de cópia acima ou restaure-os pelo próprio histórico de versões.",
          "selectedNotInSnapshot_other": "{{count}} itens selecionados não estão neste ponto de cópia e não serão restaurados. Escolha outro ponto de cópia acima ou restaure-os pelo próprio histórico de versões."
        },
        "conflicts": {
          "title": "Resolver conflitos de restauração",
          "desc": "Escolha como resolver os conflitos antes de restaurar.",
          "filesCount_one": "{{count}} ficheiro em conflito detectado",
          "filesCount_many": "{{count}} ficheiros em conflito detectados",
          "filesCount_other": "{{count}} ficheiros em conflito detectados",
          "restoreAsCopy": "Restaurar como nova cópia (padrão seguro)",
          "restoreAsCopyDesc": "Restaura uma cópia separada do mundo para que seu mundo local atual fique seguro e intacto.",
          "overwriteLocal": "Substituir mundo local",
          "overwriteLocalDesc": "Substitui completamente o mundo local pela versão da cópia.",
          "overwriteLocalPack": "Substituir pacote local",
          "overwriteLocalPackDesc": "Substitui completamente os ficheiros do pacote local pela versão da cópia.",
          "overwriteLocalSkin": "Substituir aparência local",
          "overwriteLocalSkinDesc": "Substitui completamente o aparência local pela versão da cópia.",
          "skip": "Ignorar",
          "skipDesc": "Manter o mundo local atual e não restaurá-lo.",
          "skipPack": "Ignorar pacote",
          "skipPackDesc": "Manter o pacote local atual e não restaurá-lo.",
          "skipSkin": "Ignorar aparência",
          "skipSkinDesc": "Manter o aparência local atual e não restaurá-lo.",
          "apply": "Aplicar e restaurar"
        }
      },
      "toggle": {
        "title": "Incluir na cópia de segurança na nuvem",
        "hint": "Escolha se a cópia de segurança na nuvem inclui este item. Isso tem prioridade sobre as configurações por tipo.",
        "never": "Ainda sem cópia",
        "backedUp": "Cópia feita {{when}}",
        "outdated": "Alterações sem cópia · última cópia {{when}}",
        "versionHistory": "Histórico de versões",
        "versionHistoryHint": "Ver e restaurar versões guardadas anteriores",
        "saveFailed": "Não foi possível guardar a configuração."
      }
    },
    "accountTitle": "Conta",
    "accountDesc": "A sua conta mantém perfis e definições iguais em todos os os seus dispositivos.",
    "accountUnavailableTitle": "Contas não estão disponíveis",
    "signedInAs": "Sessão iniciada como {{name}}",
    "notSignedIn": "Sessão não iniciada",
    "manageAccount": "Gerir conta",
    "syncMetadataTitle": "Sincronização na nuvem (somente metadados)",
    "syncUnavailableTitle": "A sincronização na nuvem não está disponível",
    "sync": "Sincronização na nuvem",
    "syncDesc": "Sincroniza automaticamente perfis de complementos e metadados de pacotes com sua conta na nuvem e busca os dados mais recentes ao abrir o aplicação.",
    "signInToEnable": "Inicie sessão para ativar esta funcionalidade.",
    "statusOnline": "Estado da nuvem: online",
    "statusDisabled": "Estado da nuvem: desativado",
    "uploading_one": "A enviar {{count}} alteração pendente",
    "uploading_other": "A enviar {{count}} alterações pendentes",
    "lastSynced": "Última sincronização: {{date}}",
    "syncProfiles": "Sincronizar perfis de complementos",
    "syncProfilesDesc": "Faz backup e sincroniza os seus perfis de complementos na nuvem.",
    "syncPacks": "Sincronizar pacotes",
    "syncPacksDesc": "Faz backup e sincroniza metadados de pacotes na nuvem (complementos, pacotes de recursos e de comportamento).",
    "syncFrequency": "Frequência de sincronização",
    "syncFrequencyDesc": "Escolha quando o aplicação sincroniza seus dados com a nuvem. Todas as opções de intervalo também sincronizam ao abrir o aplicação.",
    "syncTrigger": {
      "onEachEdit": "A cada alteração",
      "onStartupOnly": "Somente ao iniciar",
      "every15m": "A cada 15 minutos",
      "every30m": "A cada 30 minutos",
      "every1h": "A cada hora",
      "every2h": "A cada 2 horas"
    },
    "gate": {
      "title": "Inicie sessão para usar a nuvem",
      "description": "Inicie sessão na sua conta Tessaline para sincronizar perfis de complementos e metadados de pacotes entre dispositivos e configurar backups na nuvem.",
      "signInButton": "Entrar"
    },
    "uploading_many": "A enviar {{count}} alterações pendentes"
  },
  "language": {
    "fallbackMessage": "Ficheiro de tradução não encontrado, a usar inglês",
    "failedChange": "Não foi possível mudar o idioma",
    "title": "Idioma",
    "description": "O idioma da interface. Textos de pacotes e mundos mantêm o próprio idioma.",
    "systemOption": "Idioma do sistema",
    "note": "Mensagens vindas dos ficheiros do jogo são mostradas como estão."
  },
  "title": "Definições",
  "subtitle": "Deixe o Tessaline à sua maneira",
  "notAvailableInBuild": "Esta parte do aplicação ainda não está disponível nesta versão.",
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
    "description": "Escolha a aparência da interface. As alterações aplicam-se de imediato.",
    "interfaceStyle": "Estilo da interface",
    "interfaceStyleDesc": "A aparência geral do aplicação.",
    "workshop": "Oficina",
    "classic": "Clássico",
    "bedrock": "Bedrock",
    "accentColor": "Cor de destaque",
    "accentColorDesc": "Usada em realces, botões e seleções do estilo atual.",
    "accentOptions": {
      "green": "Verde",
      "brown": "Castanho",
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
    "emberCompanionDesc": "Uma gatinha que vive no tema Bedrock. Explora a aplicação, dorme a sesta, brinca e reage ao que faz. Faça-lhe festas, toque-lhe no focinho ou pegue-lhe ao colo.",
    "holidayDecorations": "Decorações festivas",
    "holidayDecorationsDesc": "Neve na barra de título e no botão do Marketplace nas festas de inverno, e um gorro festivo para a Ember. Mostradas de 1 de dezembro a 6 de janeiro."
  },
  "installation": {
    "title": "Instalação",
    "description": "O que acontece quando instala pacotes, complementos e mundos.",
    "moveSourceToTrash": {
      "label": "Mover os ficheiros instalados para a Reciclagem",
      "description": "Depois de uma instalação bem-sucedida, os ficheiros de origem são movidos para a Reciclagem."
    },
    "downgradeBehavior": "Versões anteriores",
    "downgradeBehaviorDesc": "O que fazer quando uma instalação substituiria um pacote por uma versão mais antiga dele.",
    "downgradeBehaviorOptions": {
      "ask": "Perguntar sempre",
      "allow": "Permitir sempre"
    },
    "historyRetention": "Registo de instalações",
    "historyRetentionDesc": "Quantas instalações o registo da página Instalar guarda.",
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
    "showGrid": "Grelha de pixels",
    "showGridDesc": "Mostra a grelha sobre a textura quando o editor abre.",
    "gridColor": "Cor da grelha",
    "gridColorOptions": {
      "white": "Branco",
      "black": "Preto"
    },
    "gridStyle": "Intensidade da grelha",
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
    "historyLimitDesc": "Quantos passos pode desfazer em cada skin.",
    "historySteps": "{{count}} passos",
    "autosaveDelay": "Gravação automática",
    "autosaveDelayDesc": "Quanto tempo até o seu trabalho ser guardado após uma alteração.",
    "autosaveDelayOptions": {
      "fast": "Rápido",
      "normal": "Normal",
      "relaxed": "Calmo"
    },
    "recentSkinsLimit": "Skins recentes",
    "recentSkinsLimitDesc": "Quantas skins abertas recentemente o editor lembra.",
    "recentSkinsCount": "{{count}} skins",
    "clearRecent": "Limpar listas recentes",
    "clearRecentDesc": "Esquece as skins abertas ou as cores usadas recentemente.",
    "clearRecentSkins": "Limpar skins",
    "clearRecentColors": "Limpar cores",
    "recentSkinsCleared": "Skins recentes limpas",
    "recentColorsCleared": "Cores recentes limpas",
    "reset": "Redefinir preferências",
    "resetDesc": "Volta cada preferência do editor de skins ao padrão.",
    "resetButton": "Restaurar padrões",
    "resetDone": "Preferências do editor de skins redefinidas",
    "saveFailed": "Não foi possível guardar a definição do editor de skins. Tente novamente."
  },
  "updates": {
    "title": "Atualizações",
    "description": "Como o Tessaline se mantém atualizado.",
    "autoDownload": "Transferir atualizações automaticamente",
    "autoDownloadDesc": "Novas versões são transferidas em segundo plano e instaladas quando quiser.",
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
    "shared": "Partilhada",
    "profile": "Perfil",
    "loading": "A carregar pastas...",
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
    "description": "O Tessaline gere pacotes, complementos, mundos e skins do Minecraft: Bedrock Edition neste computador.",
    "changelog": "Novidades",
    "community": "Comunidade",
    "legal": "Informações legais",
    "read": "Ler",
    "feedback": {
      "title": "Enviar opinião",
      "description": "Diga-nos o que funciona bem e o que poderia melhorar. Leva menos de um minuto.",
      "openButton": "Enviar opinião",
      "formTitle": "Partilhe sua opinião",
      "formDescription": "Avalie sua experiência e, se quiser, deixe um comentário.",
      "ratingPrompt": "Que nota daria ao Tessaline?",
      "starLabel_one": "{{count}} estrela",
      "starLabel_other": "{{count}} estrelas",
      "commentLabel": "Comentários adicionais (opcional)",
      "commentPlaceholder": "Do que gostou, do que não gostou ou o que quer ver a seguir...",
      "counter": "{{count}} / 1200",
      "submit": "Enviar avaliação",
      "chooseRating": "Escolha uma nota em estrelas antes de enviar.",
      "thanks": "Obrigado pela sua opinião!",
      "error": "Erro: {{error}}",
      "starLabel_many": "{{count}} estrelas"
    },
    "discord": "Comunidade no Discord",
    "discordDesc": "Entre no nosso servidor para partilhar criações, pedir ajuda e acompanhar as novidades.",
    "joinDiscord": "Entrar no Discord",
    "kofi": "Apoie o projeto",
    "kofiDesc": "O Tessaline é feito nos tempos livres. Um pequeno donativo ajuda a mantê-lo.",
    "supportButton": "Fazer donativo",
    "privacyPolicy": "Política de privacidade",
    "privacyPolicyDesc": "O que o Tessaline guarda e envia, e por quê.",
    "terms": "Termos de serviço",
    "termsDesc": "Os termos de uso do Tessaline e dos seus serviços online."
  }
} satisfies TranslationTree;

export const common = {
  "loading": "A carregar...",
  "cancel": "Cancelar",
  "selectAll": "Selecionar tudo",
  "deselectAll": "Desmarcar tudo",
  "close": "Fechar",
  "saving": "A guardar...",
  "enabled": "Ativado",
  "disabled": "Desativado",
  "signIn": "Entrar",
  "refresh": "Atualizar",
  "select": "Selecionar",
  "clear": "Limpar",
  "dismiss": "Descartar",
  "delete": "Eliminar",
  "tryAgain": "Tentar novamente",
  "peekInside": "Ver conteúdo",
  "openFolder": "Abrir pasta",
  "prev": "Anterior",
  "next": "Seguinte",
  "showingRange": "{{first}}–{{last}} de {{total}}",
  "failedDismissCloudMetadata": "Não foi possível descartar os metadados da nuvem: {{error}}",
  "exportedFailed": "Exportados: {{exported}}, falhados: {{failed}}",
  "save": "Guardar",
  "rename": "Renomear",
  "manage": "Gerir",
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
  "applying": "A aplicar...",
  "doNotApply": "Não aplicar",
  "applySubset": "Aplicar os pacotes instalados",
  "reset": "Repor",
  "createAccount": "Criar conta",
  "verifyAndSignIn": "Verificar código e ir para o início de sessão",
  "usedEmailLink": "Usei o link do e-mail, ir para o início de sessão",
  "resendVerification": "Reenviar e-mail de verificação",
  "backToCreateAccount": "Voltar para criar conta",
  "iveVerifiedEmail": "Já verifiquei meu e-mail",
  "useDifferentAccount": "Usar outra conta",
  "backToSignIn": "Voltar ao início de sessão",
  "sendResetEmail": "Enviar e-mail de redefinição",
  "resetPassword": "Redefinir palavra-passe",
  "show": "Mostrar",
  "hide": "Ocultar",
  "signOut": "Sair",
  "resendEmail": "Reenviar e-mail",
  "uploading": "A enviar...",
  "saveChanges": "Guardar alterações",
  "resendCode": "Reenviar código",
  "sendNewCode": "Enviar novo código",
  "sendVerificationCode": "Enviar código de verificação",
  "verifyAndUpdate": "Verificar e atualizar",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "Desligar"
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
  "delete": "Eliminar",
  "dismissBoth": "Descartar ambos",
  "removeDismiss": "Remover / Descartar",
  "removeBoth": "Remover ambos",
  "removeAll": "Remover tudo",
  "peekRp": "Ver PR",
  "peekBp": "Ver PC",
  "openRpFolder": "Pasta do PR",
  "openBpFolder": "Pasta do PC",
  "exportMcpack": "Exportar como .mcpack",
  "removeAddon": "Remover extra",
  "removeDismissAddon": "Remover / Descartar extra",
  "dismissFromCloud": "Descartar da nuvem",
  "createWorld": "Criar mundo",
  "creating": "A criar...",
  "exportMcworld": "Exportar como .mcworld",
  "openFolder": "Abrir pasta",
  "removeWorld": "Remover mundo",
  "savePacks": "Guardar pacotes",
  "saveSettings": "Guardar configurações",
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
  "failedStartProviderSignIn": "Não foi possível iniciar sessão no fornecedor.",
  "continueSignInBrowser": "Continue o início de sessão no {{provider}} no navegador.",
  "couldNotStartRestoreOnboarding": "Não foi possível iniciar a restauração: {{error}}",
  "byosBackupFailedTitle": "Falha no backup na nuvem",
  "byosBackupFailedReauth": "A sua ligação ao {{provider}} expirou, por isso o backup agendado não foi executado. Volte a ligar para manter o seu conteúdo protegido.",
  "byosBackupFailedQuota": "O seu armazenamento do {{provider}} está cheio, por isso não foi possível guardar o backup agendado. Liberte espaço ou ajuste o que entra no backup.",
  "byosBackupFailedGeneric": "Um backup agendado falhou: {{message}} Vamos tentar novamente de forma automática. Abra Definições → Nuvem para ver detalhes.",
  "byosBackupFailedAction": "Abrir definições de backup",
  "cloudSyncEnabled": "A sincronização na nuvem agora está ativada.",
  "controlSyncSettings": "Ajustar a sincronização",
  "cloudSyncReminderDesc": "Sincronize automaticamente os seus perfis de complementos e metadados de pacotes entre dispositivos.",
  "failedLoadSettings": "Falha ao carregar as definições: {{error}}",
  "failedLoadPaths": "Falha ao carregar as pastas do jogo: {{error}}",
  "failedOpenDialog": "Não foi possível abrir o seletor de pastas: {{error}}",
  "settingSaveFailed": "Não foi possível guardar a definição; o valor anterior voltou.",
  "settingSaveFailedWithError": "Não foi possível guardar a definição: {{error}}",
  "themeSwitched": "Mudou para {{variant}}",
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
  "failedRemoveAddon": "Não foi possível remover o extra: {{error}}",
  "dismissedFromCloud": "\"{{name}}\" descartado da nuvem",
  "dismissedCloudAddon": "Extra da nuvem \"{{name}}\" descartado",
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
  "cloudOnlyCannotExport": "Os itens que estão apenas na nuvem não podem ser exportados porque não estão instalados neste computador.",
  "exportedPacks_one": "{{count}} pacote exportado",
  "exportedPacks_many": "{{count}} pacotes exportados",
  "exportedPacks_other": "{{count}} pacotes exportados",
  "skippedCloudOnlyExport_one": "{{count}} item apenas na nuvem ignorado na exportação.",
  "skippedCloudOnlyExport_many": "{{count}} itens apenas na nuvem ignorados na exportação.",
  "skippedCloudOnlyExport_other": "{{count}} itens apenas na nuvem ignorados na exportação.",
  "bulkExportFailed": "Falha na exportação em lote: {{error}}",
  "removedAddons_one": "{{count}} extra removido",
  "removedAddons_many": "{{count}} extras removidos",
  "removedAddons_other": "{{count}} extras removidos",
  "failedRemoveAddons_one": "Não foi possível remover {{count}} extra",
  "failedRemoveAddons_many": "Não foi possível remover {{count}} extras",
  "failedRemoveAddons_other": "Não foi possível remover {{count}} extras",
  "copiedToClipboard": "Copiado para a área de transferência",
  "failedCopyToClipboard": "Não foi possível copiar para a área de transferência",
  "worldSettingsSaved": "Configurações do mundo guardadas",
  "failedSaveWorldSettings": "Falha ao guardar as configurações: {{error}}",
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
  "noValidFiles": "Nenhum ficheiro ou pasta de complemento válido encontrado. Suportados: .mcpack, .mcaddon, .mcworld, .mctemplate, .zip ou pastas",
  "unableToReadDroppedFiles": "Não foi possível ler os caminhos dos ficheiros largados. Clique para procurar como alternativa.",
  "profileCreated": "Perfil \"{{name}}\" criado",
  "profileSaved": "Perfil \"{{name}}\" guardado",
  "failedSaveProfile": "Falha ao guardar o perfil: {{error}}",
  "duplicatedProfile": "Duplicado como \"{{name}}\"",
  "failedDuplicateProfile": "Falha ao duplicar o perfil: {{error}}",
  "profileDeleted": "Perfil \"{{name}}\" eliminado",
  "failedDeleteProfile": "Falha ao eliminar o perfil: {{error}}",
  "failedApplyProfile": "Falha ao aplicar o perfil: {{error}}",
  "failedRefreshProfiles": "Falha ao atualizar os perfis: {{error}}",
  "backupNoItemsChosen": "Escolha pelo menos um item a copiar.",
  "backupScopeMinRequired": "Pelo menos uma categoria de cópia tem de ficar selecionada",
  "byosBackupDone": "Cópia concluída.",
  "byosBackupNotRun": "A cópia não foi feita: {{message}}",
  "byosBackupPartial": "A cópia terminou, mas não foi possível enviar alguns ficheiros. Serão tentados novamente da próxima vez.",
  "byosBackupUpToDate": "Nada de novo para copiar. A sua cópia já está atualizada.",
  "byosSwitchBlockedWhileRunning": "Está em curso uma cópia ou um restauro. Aguarde que termine antes de mudar de fornecedor.",
  "failedDisconnectProvider": "Falha ao desligar o fornecedor: {{error}}",
  "failedFetchBackupStatus": "Falha ao obter o estado das cópias: {{error}}",
  "errorWithText": "Erro: {{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "Atualização concluída!",
  "checking": "A procurar atualizações…",
  "available": "Atualização disponível (v{{version}})",
  "downloading": "A transferir {{percent}}%",
  "readyToInstall": "Pronto para instalar a v{{version}}",
  "failed": "Falha na atualização",
  "upToDate": "Atualizado",
  "viewChangelog": "Ver novidades",
  "restartToInstall": "Reiniciar para instalar",
  "downloadUpdate": "Transferir atualização",
  "downloadAgain": "Transferir novamente",
  "checkForUpdates": "Procurar atualizações",
  "failedBanner": "Não foi possível procurar nem instalar atualizações. Se existir uma versão mais recente, instale-a a partir do website.",
  "openWebsite": "Abrir website",
  "dismiss": "Ignorar"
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
  "importMcaddon": "Importar ficheiros .mcaddon",
  "settings": "Definições",
  "configurePaths": "Pastas e tema"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "Modificados recentemente",
  "viewAll": "Ver tudo",
  "quickActions": "Ações rápidas",
  "storage": "Armazenamento",
  "itemSummary": "Tem {{count}} itens num total de {{size}}",
  "byosAttention": "O seu conteúdo pode não estar protegido até que isso seja resolvido."
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "Nenhum item ainda",
  "noItemsYetDesc": "Instale complementos ou crie mundos para os ver aqui.",
  "addonScanFailed": "Não foi possível carregar os seus extras",
  "addonScanFailedDesc": "Algo correu mal durante a análise. Verifique o caminho do Minecraft nas Definições e tente novamente.",
  "noMatchingAddons": "Nenhum extra corresponde",
  "tryDifferentSearch": "Experimente outro termo de pesquisa.",
  "noAddonsFound": "Nenhum extra encontrado",
  "noAddonsFoundDesc": "Instale extras a partir da página Instalar ou verifique o caminho do Minecraft nas Definições.",
  "noWorldsFound": "Nenhum mundo encontrado",
  "noWorldsFoundDesc": "Crie um mundo no Minecraft ou verifique o caminho do Minecraft nas Configurações.",
  "noMatchingWorlds": "Nenhum mundo correspondente",
  "noPacksFound": "Nenhum pacote encontrado",
  "noPacksFoundDesc": "Instale pacotes pela página Instalar primeiro.",
  "noPacksMatch": "Nenhum pacote correspondente",
  "tryAdjustingFilters": "Experimente ajustar os filtros.",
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
  "clickToViewDetails": "Clique para ver detalhes",
  "selectMultipleAddons": "Selecionar vários extras",
  "exitSelectionMode": "Sair do modo de seleção",
  "dismissFromCloud": "Descartar da nuvem",
  "protectedInBackup": "Protegido pela cópia de segurança",
  "exportSelected": "Exportar seleção",
  "deleteSelected": "Eliminar seleção",
  "memoryTier": "Nível de memória",
  "clickToCopy": "Clique para copiar",
  "selectMultipleWorlds": "Selecionar vários mundos",
  "exitSelectionModeWorlds": "Sair do modo de seleção",
  "editUsername": "Editar nome de utilizador",
  "saveUsername": "Guardar nome de utilizador"
} satisfies TranslationTree;

export const tabs = {
  "all": "Tudo",
  "addons": "Extras",
  "resourcePacks": "Pacotes de recursos",
  "behaviorPacks": "Pacotes de comportamento"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "A página {{page}} ainda não está pronta",
  "notBuiltDesc": "Esta parte do Tessaline ainda está em construção. Aparecerá aqui numa versão futura.",
  "account": "Conta",
  "loadFailed": "Não foi possível carregar esta página",
  "addonsTitle": "Extras",
  "addonsSubtitle": "Explore e faça a gestão dos seus extras instalados",
  "worldsTitle": "Mundos",
  "worldsSubtitle": "Explore e gira seus mundos do Minecraft Bedrock",
  "profilesTitle": "Perfis"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "Pesquisar",
  "addonsTab": "Pesquisar extras",
  "resourcePacks": "Pesquisar pacotes de recursos",
  "behaviorPacks": "Pesquisar pacotes de comportamento",
  "worlds": "Procurar mundos...",
  "packs": "Procurar pacotes...",
  "filterFiles": "Filtrar ficheiros...",
  "profiles": "Procurar perfis..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "Ver conteúdo",
  "fileCount_one": "{{count}} ficheiro",
  "fileCount_many": "{{count}} de ficheiros",
  "fileCount_other": "{{count}} ficheiros",
  "truncated": "· a mostrar as primeiras 10 000 entradas",
  "loading": "A carregar conteúdo…",
  "openFolder": "Abrir pasta",
  "openFile": "Abrir",
  "closePreview": "Fechar pré-visualização",
  "expandAll": "Expandir tudo",
  "collapseAll": "Recolher tudo",
  "emptyFolder": "A pasta deste complemento está vazia.",
  "couldNotRead": "Não foi possível ler o conteúdo do complemento.",
  "noFilesMatch": "Nenhum ficheiro corresponde a «{{search}}»",
  "noPreview": "Nenhuma pré-visualização disponível para este ficheiro.",
  "linesCount_one": "{{count}} linha",
  "linesCount_many": "{{count}} de linhas",
  "linesCount_other": "{{count}} linhas",
  "previewTruncated": "Pré-visualização truncada: o ficheiro tem mais de 512 KB.",
  "formatCode": "Formatar código",
  "showRaw": "Mostrar código original",
  "findInCode": "Procurar no código (Ctrl+F)",
  "findPlaceholder": "Procurar no ficheiro…",
  "noMatches": "Sem resultados",
  "previousMatch": "Resultado anterior (Shift+Enter)",
  "nextMatch": "Resultado seguinte (Enter)",
  "wrap": "Ativar quebra de linha",
  "unwrap": "Desativar quebra de linha",
  "copyCode": "Copiar código",
  "copied": "Copiado!"
} satisfies TranslationTree;

export const badge = {
  "dev": "DEV",
  "addon": "extra",
  "rpBp": "PR + PC",
  "rpAndBp": "Pacote de recursos + Pacote de comportamento",
  "typePack": "Pacote de {{type}}",
  "cloudOnly": "apenas na nuvem",
  "notInstalled": "Não instalado neste PC",
  "partiallyInstalled": "instalado em parte",
  "partOfAddon": "Parte de um extra",
  "resourcePackShort": "PR",
  "behaviorPackShort": "PC",
  "verified": "Verificado",
  "unverified": "Não verificado"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "Sem descrição",
  "noDescriptionAvailable": "Nenhuma descrição disponível.",
  "profileName": "p. ex.: Sobrevivência renovada, Configuração PvP...",
  "profileDescription": "Descreva para que serve este perfil...",
  "yourName": "O seu nome",
  "username": "nome_de_utilizador",
  "email": "voce@example.com",
  "password": "Pelo menos 8 caracteres",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} ou nome de utilizador",
  "yourPassword": "A sua palavra-passe",
  "digitCode": "Código de 6 dígitos",
  "newPassword": "Pelo menos 8 caracteres",
  "currentPassword": "A sua palavra-passe atual",
  "enterCode": "Introduza o código"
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
  "homepage": "Sítio web",
  "generatedWith": "Gerado com",
  "packScope": "Âmbito do pacote",
  "seed": "Semente",
  "worldType": "Tipo de mundo",
  "folderName": "Nome da pasta",
  "gameVersion": "Versão do jogo",
  "baseGameVersion": "Versão base do jogo",
  "experiments": "Experiências",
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
  "notActiveInWorlds": "De momento, não está ativo em nenhum mundo.",
  "activeInGlobalResources": "Este pacote está ativo nos recursos globais"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "Detalhes técnicos",
  "gameMode": "Modo de jogo",
  "difficulty": "Dificuldade",
  "requireResourcePacks": "Exigir pacotes de recursos",
  "spawnX": "Ponto de renascimento X",
  "spawnY": "Ponto de renascimento Y",
  "spawnZ": "Ponto de renascimento Z",
  "cheatsEnabled": "Batotas ativadas",
  "worldSettings": "Configurações do mundo",
  "gameRules": "Regras do jogo",
  "cheats": "Batotas",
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
  "enableCheats": "Ativar batotas",
  "showCoordinates": "Mostrar coordenadas",
  "startWithMap": "Começar com mapa",
  "bonusChest": "Baú de bónus"
} satisfies TranslationTree;

export const modal = {
  "leaveUnsavedBody": "As alterações ao seu perfil ainda não foram guardadas. Sair desta página e perdê-las?",
  "leaveWithoutSaving": "Sair sem guardar",
  "stayOnPage": "Ficar na página",
  "exitConfirmTitle": "Cópia de segurança ou restauro em curso",
  "exitConfirmBody": "Está em curso uma cópia de segurança ou um restauro na nuvem. Sair agora pode interromper operações de ficheiros e deixar dados incompletos ou danificados. Tem a certeza de que quer sair?",
  "exitCancel": "Continuar a executar",
  "exitForce": "Sair na mesma",
  "restoreCloudBackupsTitle": "Restaure seus backups da nuvem neste dispositivo",
  "restoreCloudBackupsBody1": "Encontramos definições de backup para <strong>{{provider}}</strong>.",
  "restoreCloudBackupsBody2": "Ligue o {{provider}} para continuar e depois abriremos a Central de Recuperação...",
  "remindMeLater": "Lembrar-me mais tarde",
  "noNever": "Não, nunca",
  "openingSignIn": "A abrir o início de sessão do {{provider}}...",
  "restoreFrom": "Restaurar do {{provider}}",
  "areYouSure": "Tem a certeza?",
  "changeDirectoryWarning": "Alterar uma pasta do jogo muda quais pacotes e mundos o Tessaline mostra e gere. Continuar?",
  "removeDirectoryWarning": "Deixar de analisar {{path}}? Nada na pasta é eliminado.",
  "removeAddonTitle": "Remover extra",
  "dismissCloudAddonTitle": "Descartar extra da nuvem",
  "removeAddonBody": "Tem a certeza de que pretende remover \"{{name}}\"? Os ficheiros do pacote serão movidos para a Reciclagem.",
  "dismissCloudAddonBody": "Tem a certeza de que pretende descartar \"{{name}}\"? Isto remove o cartão de metadados da sua nuvem, sem afetar os ficheiros locais.",
  "dismissBothCloudBody": "Tem a certeza de que pretende descartar \"{{name}}\" da nuvem e remover os pacotes locais? O cartão de metadados sai da sua nuvem e os ficheiros do pacote vão para a Reciclagem.",
  "removeDismissMixedBody": "Tem a certeza de que pretende remover/descartar os itens selecionados? Os ficheiros locais vão para a Reciclagem e os metadados da nuvem serão removidos.",
  "removeBothLocalBody": "Tem a certeza de que pretende remover os dois pacotes locais de \"{{name}}\"? Os ficheiros do pacote serão movidos para a Reciclagem.",
  "removeAddonsTitle_one": "Remover {{count}} extra",
  "removeAddonsTitle_many": "Remover {{count}} extras",
  "removeAddonsTitle_other": "Remover {{count}} extras",
  "bulkRemoveBody_one": "Tem a certeza de que pretende remover {{count}} extra? Todos os ficheiros selecionados serão movidos para a Reciclagem.",
  "bulkRemoveBody_many": "Tem a certeza de que pretende remover {{count}} extras? Todos os ficheiros selecionados serão movidos para a Reciclagem.",
  "bulkRemoveBody_other": "Tem a certeza de que pretende remover {{count}} extras? Todos os ficheiros selecionados serão movidos para a Reciclagem.",
  "createNewWorld": "Criar novo mundo",
  "manageWorldPacksTitle": "Gerir pacotes do mundo",
  "removeWorld": "Remover mundo",
  "removeWorldBody": "Tem certeza de que deseja remover <strong>{{name}}</strong>? Os ficheiros do mundo serão movidos para a Reciclagem.",
  "removeWorlds_one": "Remover {{count}} mundo",
  "removeWorlds_many": "Remover {{count}} mundos",
  "removeWorlds_other": "Remover {{count}} mundos",
  "removeWorldsBody_one": "Tem certeza de que deseja remover <strong>{{count}} mundo</strong>? Todos os ficheiros do mundo selecionado serão movidos para a Reciclagem.",
  "removeWorldsBody_many": "Tem certeza de que deseja remover <strong>{{count}} mundos</strong>? Todos os ficheiros dos mundos selecionados serão movidos para a Reciclagem.",
  "removeWorldsBody_other": "Tem certeza de que deseja remover <strong>{{count}} mundos</strong>? Todos os ficheiros dos mundos selecionados serão movidos para a Reciclagem.",
  "deleteProfileTitle": "Eliminar perfil",
  "deleteProfileBody": "Tem a certeza de que pretende eliminar {{name}}? Esta ação não pode ser anulada.",
  "applyProfileTitle": "Aplicar perfil a um mundo",
  "applyProfileBody": "Aplique {{name}} a um mundo. Os pacotes de recursos e de comportamento atuais do mundo serão substituídos.",
  "applyProfileSummary": "Serão aplicados: pacotes de recursos, {{rpCount}}; pacotes de comportamento, {{bpCount}}.",
  "missingPacksTitle": "Alguns pacotes não estão instalados",
  "missingPacksBody": "{{name}} contém pacotes que não estão instalados neste PC. Se continuar, apenas os pacotes instalados serão aplicados ao mundo.",
  "addPacksTitle": "Adicionar pacotes ao perfil",
  "disconnectProvider": "Desligar {{provider}}",
  "disconnectProviderDesc": "Desligar o {{provider}} em todos os dispositivos com sessão iniciada? As cópias na nuvem são mantidas, a menos que escolha eliminá-las abaixo.",
  "switchProvider": "Mudar para {{provider}}",
  "switchProviderConfirm": "Mudar de fornecedor",
  "switchProviderDesc": "Ao mudar de {{oldProvider}} para {{newProvider}}, o {{oldProvider}} será desligado e as suas cópias recomeçam no {{newProvider}}. As suas cópias existentes no {{oldProvider}} ficam intactas, a menos que as elimine abaixo. Isto muda a ligação em todos os dispositivos com sessão iniciada.",
  "switchProviderDeleteRemote": "Eliminar também as minhas cópias do Tessaline no {{provider}}"
} satisfies TranslationTree;

export const bulk = {
  "selected": "Selecionados: {{count}}",
  "noneSelected": "Nenhum selecionado",
  "exportSelected": "Exportar os mundos selecionados para uma pasta",
  "deleteSelected": "Eliminar os mundos selecionados"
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
  "groupSpawn": "Ponto de renascimento do mundo",
  "groupPlayer": "Jogador e jogabilidade",
  "groupCombat": "Combate e dano",
  "groupEnvironment": "Mecânicas do mundo e do ambiente",
  "groupCheatsMaster": "Controlo principal",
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
  "mobSpawning": "Aparecimento de criaturas",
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
  "achievementsDisabledCheats": "ativar batotas desativa permanentemente as conquistas deste mundo."
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "O nome do mundo não pode ter mais de 50 caracteres.",
  "worldNameChars": "O nome do mundo contém caracteres inválidos.",
  "profileNameRequired": "O nome do perfil é obrigatório"
} satisfies TranslationTree;

export const status = {
  "unsaved": "Não guardado",
  "unsavedParen": "(não guardado)",
  "installed": "Instalado",
  "missing": "Em falta",
  "verified": "Verificado",
  "notVerified": "Não verificado: procure o e-mail de verificação na sua caixa de entrada.",
  "unsavedChanges": "Tem alterações não guardadas"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "Ícone do perfil",
  "profileName": "Nome do perfil",
  "description": "Descrição",
  "optional": "(opcional)",
  "packs": "Pacotes",
  "displayName": "Nome de exibição",
  "username": "Nome de utilizador",
  "email": "E-mail",
  "password": "Palavra-passe",
  "emailOrUsername": "E-mail ou nome de utilizador",
  "emailAddress": "Endereço de e-mail",
  "verificationCode": "Código de verificação",
  "newPassword": "Nova palavra-passe",
  "currentPassword": "Palavra-passe atual",
  "emailVerificationCode": "Código de verificação do e-mail",
  "privateProfile": "Perfil privado",
  "privateProfileDesc": "Só o utilizador pode ver os dados do seu perfil"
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
  "selectionCount": "{{checked}} selecionados · {{shown}} mostrados"
} satisfies TranslationTree;

export const units = {
  "bytes": " B",
  "kilobytes": " KB",
  "megabytes": " MB",
  "gigabytes": " GB"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "Só é possível descartar metadados da nuvem de recursos ou de comportamento.",
  "authNotConfigured": "Início de sessão não configurado",
  "authConfigDesc": "Defina MAIN_VITE_SUPABASE_URL e MAIN_VITE_SUPABASE_PUBLISHABLE_KEY no seu ficheiro .env.",
  "allFieldsRequired": "Todos os campos são obrigatórios.",
  "emailPasswordRequired": "E-mail e palavra-passe são obrigatórios.",
  "enterEmailAddress": "Introduza um endereço de e-mail",
  "fillRequiredFields": "Preencha todos os campos obrigatórios.",
  "noAccountEmail": "Nenhum endereço de e-mail está vinculado a esta conta.",
  "verificationCodeRequired": "O código de verificação é obrigatório.",
  "currentPasswordRequired": "A palavra-passe atual é obrigatória.",
  "newPasswordRequired": "A nova palavra-passe é obrigatória.",
  "usernameRequired": "O nome de utilizador é obrigatório.",
  "usernameSpaces": "O nome de utilizador não pode conter espaços.",
  "usernameLength": "O nome de utilizador deve ter de {{min}} a {{max}} caracteres.",
  "usernameChars": "O nome de utilizador só pode ter letras, números, sublinhados e hifens.",
  "displayNameRequired": "O nome de exibição é obrigatório.",
  "displayNameLength": "O nome de exibição deve ter entre {{min}} e {{max}} caracteres.",
  "emailRequired": "O e-mail é obrigatório.",
  "invalidEmail": "Introduza um endereço de e-mail válido.",
  "passwordLength": "A palavra-passe deve ter pelo menos {{min}} caracteres.",
  "passwordLetter": "A palavra-passe deve ter pelo menos uma letra.",
  "passwordNumber": "A palavra-passe deve ter pelo menos um número.",
  "identifierRequired": "O e-mail ou nome de utilizador é obrigatório.",
  "signInForBackupProvider": "Inicie sessão na sua conta na nuvem antes de ligar um fornecedor de cópias.",
  "service": {
    "noAnswerInTime": "O serviço não respondeu a tempo.",
    "accountUnreachable": "O Tessaline não conseguiu contactar o serviço de contas. Verifique a sua ligação e tente novamente.",
    "cloudUnreachable": "O Tessaline não conseguiu contactar o serviço na nuvem. Verifique a sua ligação e tente novamente.",
    "updateUnreachable": "O Tessaline não conseguiu contactar o serviço de atualizações. Verifique a sua ligação e tente novamente.",
    "accountHttpError": "O serviço de contas respondeu com um erro (HTTP {{status}}). Tente novamente mais tarde.",
    "cloudHttpError": "O serviço na nuvem respondeu com um erro (HTTP {{status}}). Tente novamente mais tarde.",
    "accountUnreadable": "O serviço de contas enviou uma resposta que o Tessaline não conseguiu ler. Tente novamente mais tarde.",
    "cloudUnreadable": "O serviço na nuvem enviou uma resposta que o Tessaline não conseguiu ler. Tente novamente mais tarde.",
    "providerUnreadable": "{{provider}} enviou uma resposta que o Tessaline não conseguiu ler. Tente novamente mais tarde.",
    "providerUnreachable": "O Tessaline não conseguiu contactar {{provider}}: verifique a sua ligação.",
    "providerTimeout": "{{provider}} não respondeu a tempo: verifique a sua ligação e tente novamente.",
    "storageUnreachable": "O Tessaline não conseguiu contactar o seu armazenamento na nuvem: verifique a sua ligação.",
    "storageTimeout": "O seu armazenamento na nuvem não respondeu a tempo: verifique a sua ligação e tente novamente.",
    "cloudServiceUnreachable": "O Tessaline não conseguiu contactar o serviço na nuvem: verifique a sua ligação.",
    "cloudServiceTimeout": "O serviço na nuvem não respondeu a tempo: verifique a sua ligação e tente novamente."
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
    "searchPlaceholder": "Procurar skins...",
    "clearSearch": "Limpar procura",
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
    "animationWalk": "Caminhar",
    "animationRun": "Correr",
    "animationWave": "Acenar",
    "modelSteve": "Steve",
    "modelAlex": "Alex",
    "modelClassicShort": "Clássico",
    "modelSlimShort": "Fino",
    "resetZoom": "Repor zoom",
    "bgDark": "Escuro",
    "bgLight": "Claro",
    "bgTransparent": "Transparente",
    "previewUnavailable": "Pré-visualização 3D indisponível",
    "webglNotSupported": "O WebGL não é suportado por este navegador",
    "failedLoad": "Falha ao carregar a skin"
  },
  "editor": {
    "autosaveRecovered": "Alterações não guardadas da skin recuperadas",
    "save": "Guardar",
    "saveShortcut": "Ctrl+S",
    "saved": "Skin guardada com sucesso",
    "saveError": "Falha ao guardar a skin",
    "skinCreated": "Nova skin criada",
    "importError": "Falha ao importar a skin",
    "invalidFormat": "Formato de skin inválido. Esperado PNG de 64x64 ou 64x32.",
    "copySuffix": "cópia",
    "undo": "Desfazer",
    "redo": "Refazer",
    "grid": "Mostrar grelha",
    "brushSizeValue": "Pincel: {{size}} px",
    "checkerboardTheme": "Tema do tabuleiro",
    "checkerboardLight": "Claro",
    "checkerboardDark": "Escuro",
    "unsavedChanges": "Tem alterações não guardadas",
    "unsavedChangesDesc": "Deseja guardar as alterações antes de sair?",
    "saveChanges": "Guardar alterações",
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
      "baseHint": "Pinta apenas a camada base. A camada externa fica esmaecida para ver o que há embaixo",
      "outerHint": "Pinta apenas a camada externa, incluindo os espaços vazios"
    },
    "view": {
      "view2d": "Esquema 2D",
      "view3d": "Esquema 3D",
      "zoomIn": "Aproximar",
      "zoomOut": "Afastar",
      "resetView": "Repor visualização"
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
      "importFile": "Importar ficheiro",
      "importFileDesc": "Importe um ficheiro PNG como nova skin",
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
      "searchPlaceholder": "Procurar skins...",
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
      "title": "Guardar como",
      "nameLabel": "Nome da nova skin",
      "namePlaceholder": "Cópia da skin",
      "save": "Guardar"
    },
    "fileMenu": {
      "label": "Ficheiro",
      "newSkin": "Nova skin",
      "openLibrary": "Abrir da biblioteca",
      "importFile": "Importar ficheiro",
      "openRecent": "Abrir recente",
      "save": "Guardar",
      "saveAs": "Guardar como",
      "saveAsPng": "Guardar como PNG",
      "close": "Fechar"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "A copiar {{percent}}%",
  "byosRestoring": "A restaurar {{percent}}%",
  "byosWorking": "A criar cópia de segurança…"
} satisfies TranslationTree;

export const install = {
  "title": "Instalar",
  "subtitle": "Instale pacotes de complementos, mundos e skins",
  "installing": "A instalar...",
  "installingDesc": "Cada origem é inspecionada e só o conteúdo válido é instalado",
  "browseFiles": "Procurar ficheiros",
  "browseFolders": "Procurar pastas",
  "dragDropTitle": "Arraste e largue ficheiros ou pastas de complementos",
  "dropFilesHere": "Largue os ficheiros ou pastas aqui!",
  "clickToBrowse": "ou escolha ficheiros ou pastas abaixo",
  "folderFormat": "pasta",
  "installedCount_one": "{{count}} destino instalado",
  "installedCount_many": "{{count}} destinos instalados",
  "installedCount_other": "{{count}} destinos instalados",
  "filesNeedingAttention_one": "com {{count}} ficheiro que precisa de atenção",
  "filesNeedingAttention_many": "com {{count}} ficheiros que precisam de atenção",
  "filesNeedingAttention_other": "com {{count}} ficheiros que precisam de atenção",
  "installationFailed": "A instalação falhou.",
  "processLog": "Registo do processo",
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
    "missingNamed": "{{pack}} precisa de um pacote complementar que não está instalado (ID: {{uuid}}). Transfira-o da mesma página de transferência e instale-o.",
    "missing": "O pacote foi instalado, mas um ou mais pacotes complementares necessários não foram encontrados. Verifique a página de download e instale todos os pacotes complementares necessários.",
    "missingBundle": "Os pacotes disponíveis foram instalados. Este conjunto faz referência a um pacote complementar adicional que não foi incluído, mas o complemento ainda pode funcionar normalmente. Se notar algum problema, verifique a página de download original ou entre em contato com o criador."
  },
  "issue": {
    "noContent": "Não foi encontrado nenhum pacote ou mundo do Minecraft: Bedrock Edition: verifique se transferiu a versão para Bedrock Edition.",
    "copyFailed": "Não foi possível copiar os ficheiros para a pasta do jogo: verifique o espaço livre em disco e instale novamente.",
    "trashFailed": "Instalado, mas o ficheiro transferido não pôde ser movido para a reciclagem: elimine-o se já não precisar dele.",
    "damaged": "O ficheiro está danificado ou incompleto: transfira-o novamente.",
    "fileNotFound": "O ficheiro já não está lá: foi movido ou eliminado. Escolha-o de novo no local onde está agora.",
    "unsupportedType": "Este tipo de ficheiro não pode ser instalado: escolha um ficheiro .mcpack, .mcaddon, .mcworld, .mctemplate ou .zip, ou uma pasta.",
    "unsafePaths": "O ficheiro tenta escrever fora da sua própria pasta, por isso não foi instalado: obtenha-o de uma fonte fidedigna.",
    "unsafeSourceFolder": "Esta pasta está dentro da pasta de dados do jogo: escolha antes o ficheiro ou a pasta transferidos.",
    "tooLarge": "O ficheiro é demasiado grande ou contém demasiados ficheiros para ser instalado em segurança.",
    "duplicate": "O mesmo pacote aparece duas vezes nesta instalação: só foi instalada uma cópia.",
    "javaShader": "Este é um pacote de shaders do Minecraft Java Edition: o Bedrock Edition não o pode utilizar."
  },
  "javaResourcePack": "Este parece ser um pacote de recursos do Minecraft Java Edition. A Bedrock Edition não pode instalar pacotes de recursos Java.",
  "report": {
    "button": "Comunicar problema",
    "tooltip": "Envie o manifesto deste complemento e o erro ao programador para que possa ser corrigido. Não são incluídos caminhos de ficheiros nem dados pessoais.",
    "sending": "A enviar…",
    "sentShort": "Comunicado",
    "sent": "Obrigado! O seu relatório foi enviado.",
    "failed": "Não foi possível enviar o relatório."
  },
  "section": {
    "installedItems": "Itens instalados",
    "repairsApplied": "Reparos aplicados",
    "needsAttention": "Precisa de atenção"
  },
  "repairs": {
    "extractedPacks_one": "{{count}} pacote extraído deste ficheiro",
    "extractedPacks_many": "{{count}} pacotes extraídos deste ficheiro",
    "extractedPacks_other": "{{count}} pacotes extraídos deste ficheiro"
  },
  "icon": {
    "missing": "Este pacote não tem ícone",
    "suggest": "Criámos um para si. Adicione-o para o usar no Minecraft.",
    "regenerate": "Gerar outro",
    "save": "Adicionar ícone",
    "saving": "A adicionar...",
    "saved": "Ícone adicionado ao pacote.",
    "saveFailed": "Não foi possível adicionar o ícone: {{error}}"
  },
  "downgrade": {
    "kept": "Foi mantida a versão mais recente {{installed}} já instalada; a versão {{incoming}} não foi instalada.",
    "keptUnknown": "Foi mantida a versão mais recente já instalada; a mais antiga não foi instalada.",
    "title": "Instalar versões mais antigas?",
    "body": "Um ou mais ficheiros selecionados são mais antigos do que o que já está instalado.",
    "confirm": "Instalar as versões mais antigas mesmo assim?",
    "button": "Instalar versões antigas",
    "cancelled": "Instalação de versões antigas de complementos cancelada."
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "Descobre e transfere criações da comunidade",
  "searchPlaceholder": "Pesquisar projetos...",
  "sortLabel": "Ordenar projetos",
  "categoryLabel": "Categorias de projetos",
  "sort": {
    "updated": "Atualizados recentemente",
    "newest": "Mais recentes",
    "popular": "Mais populares",
    "random": "Aleatório"
  },
  "filters": {
    "all": "Todos os projetos",
    "addon": "Extra",
    "texture": "Pacote de texturas",
    "world": "Mundo / Modelo",
    "script": "Script / Utilitário",
    "skin": "Pacote de skins"
  },
  "category": {
    "addon": "Extra",
    "texture": "Pacote de texturas",
    "world": "Mundo/Mapa",
    "script": "Script",
    "skin": "Skin"
  },
  "by": "por",
  "connectionError": "Falha ao ligar ao mercado online.",
  "connectionErrorDesc": "Não foi possível contactar o serviço do mercado. Verifica a tua ligação de rede e tenta novamente.",
  "noProjects": "Nenhum projeto encontrado",
  "noProjectsHint": "Experimenta ajustar os filtros ou a pesquisa.",
  "showingRange": "A mostrar {{first}}–{{last}} de {{total}} projetos",
  "backToBrowse": "Voltar à lista",
  "getPack": "Obter pacote",
  "tabs": {
    "description": "Descrição",
    "gallery": "Galeria e multimédia"
  },
  "noScreenshots": "Nenhuma captura de ecrã disponível",
  "previousScreenshot": "Captura anterior",
  "nextScreenshot": "Captura seguinte",
  "projectInfo": "Informações do projeto",
  "version": "Versão",
  "updated": "Atualizado",
  "installs": "Instalações",
  "status": "Estado",
  "verified": "Verificado",
  "getContent": "Obter conteúdo",
  "downloadCurseforge": "Transferir do CurseForge",
  "downloadMcpedl": "Transferir do MCPEDL",
  "wiki": "Wiki / Documentação",
  "sourceCode": "Código-fonte",
  "loading": "A carregar projetos...",
  "loadingDetails": "A carregar detalhes do projeto...",
  "noDownloadLink": "Este projeto não tem uma página no CurseForge para transferir.",
  "noProjectsYet": "O marketplace ainda não tem projetos para mostrar."
} satisfies TranslationTree;

export const auth = {
  "createAccount": "Crie a sua conta",
  "welcomeBack": "Bem-vindo de volta",
  "signupSubtitle": "Junte-se ao Tessaline para sincronizar o seu perfil e as suas configurações.",
  "signinSubtitle": "Inicie sessão para aceder ao seu perfil e as suas configurações guardadas.",
  "createAccountTab": "Criar conta",
  "signInTab": "Iniciar sessão",
  "signUpWithGoogle": "Registar-se com o Google",
  "signUpWithXbox": "Registar-se com o Xbox",
  "signInWithGoogle": "Iniciar sessão com o Google",
  "signInWithXbox": "Iniciar sessão com o Xbox",
  "googleSignInBrowserOpened": "Uma janela do navegador foi aberta para iniciar sessão com o Google. Conclua o início de sessão lá e depois volte aqui.",
  "googleSignInFailed": "Não foi possível iniciar a sessão com o Google.",
  "xboxSignInBrowserOpened": "Uma janela do navegador foi aberta para iniciar sessão com o Xbox. Conclua o início de sessão lá e depois volte aqui.",
  "xboxSignInFailed": "Não foi possível iniciar a sessão com o Xbox.",
  "or": "ou",
  "passwordHint": "Use pelo menos 8 caracteres com uma letra e um número.",
  "usernameHint": "3-24 caracteres: letras, números, _, -",
  "checkingUsername": "A verificar a disponibilidade do nome de utilizador...",
  "checkingError": "Erro ao verificar o nome de utilizador. Tente novamente.",
  "usernameAvailable": "O nome de utilizador está disponível.",
  "usernameTaken": "Esse nome de utilizador já está em uso.",
  "accountCreated": "Conta criada",
  "verificationSent": "Enviamos um e-mail de verificação para {{email}}. Pode verificar introduzindo o código de 6 dígitos abaixo ou clicando no link do e-mail.",
  "verificationOptions": "Escolha uma das opções abaixo para verificar a sua conta.",
  "verificationCodeLabel": "Código de verificação de 6 dígitos",
  "verificationCodeHint": "Introduza o código do seu e-mail de verificação.",
  "invalidVerificationCode": "O código de verificação deve ter exatamente 6 dígitos.",
  "noPendingVerification": "Nenhum e-mail de verificação pendente encontrado. Crie a sua conta novamente.",
  "enterVerificationCode": "Introduza o código de verificação de 6 dígitos do seu e-mail.",
  "preferEmailLink": "Prefere usar o link do e-mail? Clique nele na sua caixa de entrada e continue aqui.",
  "checkEmailTitle": "Consulte o seu e-mail",
  "checkEmailLinkSent": "Enviamos um link de verificação para {{email}}. Abra-o e volte aqui para concluir o início de sessão.",
  "checkEmailLinkSentNoAddress": "Enviamos um link de verificação para o seu e-mail. Abra-o e volte aqui para concluir o início de sessão.",
  "checkEmailAutoHint": "O Tessaline verifica de novo quando volta para esta janela. Não encontrou o e-mail? Procure na pasta de spam.",
  "forgotPassword": "Esqueceu a palavra-passe?",
  "forgotDesc": "Introduza o seu e-mail e enviaremos um link para redefinir a sua palavra-passe.",
  "resetLinkSent": "Se alguma conta usa {{email}}, enviamos a ela um link para escolher uma nova palavra-passe. Abra-o, defina a nova palavra-passe e depois inicie sessão aqui.",
  "forgotCodeDesc": "Um código de verificação foi enviado para o seu e-mail. Introduza-o abaixo junto com a nova palavra-passe.",
  "usernameEditHint": "Clique em Editar para mudar seu nome de utilizador.",
  "usernameUnchanged": "O nome de utilizador não foi alterado.",
  "passwordMustBeDifferent": "A nova palavra-passe deve ser diferente da palavra-passe atual.",
  "checkInbox": "Procure o código de reautenticação na sua caixa de entrada.",
  "verifyEmailBanner": "Verifique o seu endereço de e-mail para desbloquear todos os recursos.",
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
  "uploadCustom": "Carregar avatar personalizado",
  "customAvatarAlt": "Avatar personalizado",
  "custom": "Personalizado",
  "avatarAlt": "Foto de perfil"
} satisfies TranslationTree;

export const section = {
  "profile": "Perfil",
  "security": "Segurança",
  "avatar": "Foto de perfil",
  "avatarDesc": "Use um avatar integrado ou carregue a sua própria imagem de perfil",
  "identity": "Identidade",
  "privacy": "Privacidade",
  "changePassword": "Alterar palavra-passe",
  "changePasswordDesc": "Introduza a sua palavra-passe atual, escolha uma nova e confirme com um código enviado por e-mail",
  "accountEmail": "E-mail da conta",
  "accountEmailDesc": "O endereço de e-mail vinculado a esta conta",
  "googleAccount": "Conta do Google",
  "googleAccountDesc": "Vincule uma conta do Google para iniciar sessão mais depressa",
  "xboxAccount": "Conta do Xbox",
  "xboxAccountDesc": "Vincule uma conta do Xbox para iniciar sessão mais depressa"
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
