// fr texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "Gérez les packs, mondes et skins de Minecraft: Bedrock Edition"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "Tableau de bord",
  "addons": "Add-ons",
  "worlds": "Mondes",
  "profiles": "Profils",
  "install": "Installer",
  "settings": "Paramètres",
  "skins": "Skins",
  "marketplace": "Marché"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "Lancer",
  "launching": "Lancement...",
  "running": "En cours",
  "notInstalled": "Non installé",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "Bibliothèque",
  "signIn": "Se connecter",
  "signInSubtitle": "Connectez-vous à votre compte",
  "marketplaceSubtitle": "Découvrez les add-ons de la communauté",
  "backupNeedsAttention": "La sauvegarde cloud demande votre attention"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google Drive",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "Veuillez garder l’application ouverte un instant.",
        "checkingBackup": "Vérification de la sauvegarde choisie avant la restauration.",
        "cleaningUpRestore": "Nettoyage et finalisation de la restauration.",
        "countOf": "{{completed}} sur {{total}}",
        "lookingForChanges": "Recherche des modifications à synchroniser.",
        "puttingFilesBack": "Remise en place de vos fichiers.",
        "restoringFiles": "Restauration des fichiers : {{countText}}",
        "scanning": "Analyse des éléments : {{countText}}",
        "sendingChanges": "Envoi des fichiers modifiés vers le cloud.",
        "uploadingFiles": "Envoi des fichiers : {{countText}}",
        "wrappingUp": "Finalisation et enregistrement de l'état final.",
        "writingSnapshot": "Écriture des détails de la version de sauvegarde."
      },
      "title": "Sauvegarde cloud",
      "description": "Sauvegardez vos mondes, packs et skins dans votre propre stockage cloud.",
      "unavailableTitle": "La sauvegarde cloud n'est pas disponible",
      "health": {
        "reconnect": {
          "title": "Reconnectez {{provider}} pour continuer à sauvegarder",
          "desc": "L'accès à votre compte {{provider}} a expiré ou a été retiré. Vos sauvegardes existantes sont en sécurité. Reconnectez-le une fois et tous vos appareils connectés pourront l'utiliser à nouveau."
        },
        "off": {
          "title": "La sauvegarde cloud est désactivée",
          "desc": "Rien de nouveau n'est sauvegardé. Vos sauvegardes existantes restent dans {{provider}}."
        },
        "quota": {
          "title": "Votre stockage {{provider}} est plein",
          "desc": "La dernière sauvegarde n'a pas pu être enregistrée. Libérez de l'espace dans {{provider}}, sauvegardez moins de choses ou conservez moins de points de sauvegarde, puis réessayez."
        },
        "restoreAvailable": {
          "title": "Des sauvegardes absentes de ce PC ont été trouvées",
          "desc": "Votre {{provider}} contient des mondes ou des packs absents ici. Restaurez-les pour les récupérer."
        },
        "failing": {
          "title": "La dernière sauvegarde n'a pas abouti",
          "desc": "Raison : {{error}}",
          "retry": "Nous réessaierons {{when}}."
        },
        "firstBackup": {
          "title": "Prêt pour votre première sauvegarde",
          "desc": "Vérifiez ci-dessous ce qui sera sauvegardé, puis lancez votre première sauvegarde. La première peut prendre du temps si vos mondes sont volumineux."
        },
        "stale": {
          "title": "Votre dernière sauvegarde date de {{time}}",
          "desc": "Rien n'a été sauvegardé depuis un moment. Laissez l'application ouverte à l'heure de sauvegarde, ou sauvegardez maintenant."
        },
        "protected": {
          "title": "Votre contenu est sauvegardé",
          "desc": "Dernière sauvegarde {{time}}, enregistrée dans {{provider}}.",
          "descNoDate": "Enregistré dans {{provider}}."
        },
        "catchUpNote": "Si l'application est fermée à ce moment-là, la sauvegarde s'exécute à son prochain démarrage.",
        "factItems": "Éléments sauvegardés",
        "factLast": "Dernière sauvegarde",
        "factNext": "Prochaine sauvegarde",
        "factPoints": "Points de sauvegarde",
        "minecraftBlocksBackup": "Fermez Minecraft pour sauvegarder. Sauvegarder pendant que le jeu est ouvert pourrait enregistrer un monde à moitié écrit.",
        "minecraftOpen": "Minecraft est ouvert. Les sauvegardes attendent que vous le fermiez.",
        "never": "Jamais",
        "nextManual": "Uniquement quand vous choisissez Sauvegarder maintenant",
        "nextStartup": "Au démarrage de l'application",
        "retryAt": "Nouvel essai {{when}}",
        "startFirstBackup": "Lancer la première sauvegarde",
        "turnOn": "Activer la sauvegarde cloud",
        "whenOn": "{{day}} à {{time}}",
        "whenToday": "aujourd'hui à {{time}}",
        "whenTomorrow": "demain à {{time}}"
      },
      "backupNow": "Sauvegarder maintenant",
      "backupVersions": "Points de sauvegarde conservés",
      "connected": "{{provider}} connecté.",
      "connectedWithEmail": "{{provider}} connecté ({{email}}).",
      "connection": "Connexion",
      "dismiss": "Ignorer",
      "enableByos": "Activer la sauvegarde cloud",
      "saved": "Enregistré",
      "storageCalculating": "Stockage de sauvegarde utilisé par cette application : calcul en cours...",
      "storageProvider": "Fournisseur de stockage",
      "storageUnavailable": "Stockage de sauvegarde utilisé par cette application : indisponible.",
      "storageUsed": "Stockage de sauvegarde utilisé par cette application : {{bytes}}{{updating}}",
      "switchProviderDesc": "Les sauvegardes vont vers un seul fournisseur à la fois. Le changer s'applique à tous vos appareils connectés.",
      "turnOffDesc": "Désactivée, rien de nouveau n'est sauvegardé. Vos sauvegardes existantes sont conservées.",
      "whatToBackup": "Quoi sauvegarder",
      "whatToBackupDesc": "Choisissez les types de contenu et les éléments qui vont dans vos sauvegardes.",
      "scopeKeepNote": "Décocher un type arrête ses nouvelles sauvegardes. Les copies déjà sauvegardées restent jusqu'à leur expiration.",
      "retentionOptions": {
        "5": "5 points de sauvegarde (stockage cloud minimal)",
        "10": "10 points de sauvegarde (recommandé)",
        "15": "15 points de sauvegarde (historique maximal)"
      },
      "retentionOptionsCustom_one": "{{count}} point de sauvegarde",
      "retentionOptionsCustom_many": "{{count}} de points de sauvegarde",
      "retentionOptionsCustom_other": "{{count}} points de sauvegarde",
      "retentionSpan": {
        "days_one": "Avec des sauvegardes quotidiennes, vous pouvez remonter d'au moins {{count}} jour. Les jours sans modification n'utilisent pas de point de sauvegarde.",
        "days_many": "Avec des sauvegardes quotidiennes, vous pouvez remonter d'au moins {{count}} de jours. Les jours sans modification n'utilisent pas de point de sauvegarde.",
        "days_other": "Avec des sauvegardes quotidiennes, vous pouvez remonter d'au moins {{count}} jours. Les jours sans modification n'utilisent pas de point de sauvegarde.",
        "weeks_one": "Avec des sauvegardes hebdomadaires, vous pouvez remonter d'au moins {{count}} semaine. Les semaines sans modification n'utilisent pas de point de sauvegarde.",
        "weeks_many": "Avec des sauvegardes hebdomadaires, vous pouvez remonter d'au moins {{count}} de semaines. Les semaines sans modification n'utilisent pas de point de sauvegarde.",
        "weeks_other": "Avec des sauvegardes hebdomadaires, vous pouvez remonter d'au moins {{count}} semaines. Les semaines sans modification n'utilisent pas de point de sauvegarde.",
        "untimed": "Chaque sauvegarde qui trouve des modifications utilise un point de sauvegarde. Une fois la limite atteinte, le plus ancien est supprimé."
      },
      "account": {
        "resolving": "Chargement de la connexion de votre compte…",
        "unavailable": "Le service de connexion est indisponible. Vos sauvegardes sont en sécurité ; nous réessaierons.",
        "migration_conflict": "Cet appareil utilise une autre connexion cloud. Choisissez celle à utiliser.",
        "legacy_owner_required": "Confirmez que la connexion enregistrée sur cet appareil appartient à votre compte.",
        "disconnect_pending": "La déconnexion est en attente et sera réessayée une fois en ligne.",
        "description": "Votre connexion au stockage est enregistrée dans votre compte, afin que tous vos appareils connectés puissent l'utiliser.",
        "reconnect": "Reconnecter {{provider}}",
        "replace": "Remplacer la connexion du compte",
        "replaceConfirm": "Remplacer la connexion de tous les appareils par celle de cet appareil ? Les sauvegardes existantes seront conservées.",
        "retryDisconnect": "Réessayer la déconnexion",
        "saved": "Votre connexion est enregistrée en toute sécurité dans votre compte.",
        "useAccount": "Utiliser la connexion du compte",
        "associate": "Enregistrer dans ce compte"
      },
      "setup": {
        "title": "Sauvegardez vos mondes et vos packs",
        "desc": "Tessaline enregistre des copies de vos mondes, packs et skins dans votre propre Google Drive ou Dropbox. Les fichiers restent dans votre stockage, et vous pouvez les restaurer sur ce PC ou sur un autre.",
        "step1": "Connectez votre stockage",
        "step2": "Choisissez quoi sauvegarder",
        "step3": "Lancez votre première sauvegarde",
        "connectHint": "Connecter et se connecter"
      },
      "itemScope": {
        "modeLabel": "Éléments à sauvegarder",
        "everything": "Tous les éléments des types cochés",
        "everythingDesc": "Les nouveaux éléments de ces types sont sauvegardés automatiquement. Vous pouvez toujours ignorer certains éléments.",
        "chosen": "Sauvegarder uniquement les éléments que je choisis",
        "chosenDesc": "Seulement les éléments que vous choisissez. Les nouveaux éléments ne sont sauvegardés qu'une fois ajoutés.",
        "skippedTitle": "Éléments ignorés",
        "skippedCount": "Ignorés : {{count}}",
        "skippedNone": "Rien n'est ignoré.",
        "includedCount": "Activés individuellement : {{count}}",
        "chooseSkipped": "Choisir les éléments à ignorer",
        "chosenTitle": "Éléments choisis",
        "chosenCount": "Choisis : {{count}}",
        "chosenNone": "Rien n'est encore choisi, donc rien ne sera sauvegardé.",
        "chooseItems": "Choisir les éléments",
        "typesLabel": "Types à sauvegarder",
        "typesLockedNote": "Les types s'appliquent quand tous les éléments sont sauvegardés. Avec des éléments choisis, seule votre sélection est sauvegardée.",
        "localNote": "Les éléments que vous choisissez ou ignorez sont enregistrés sur ce PC uniquement.",
        "saveFailed": "Le paramètre n'a pas pu être enregistré.",
        "picker": {
          "titleSkip": "Choisir les éléments à ignorer",
          "titleChoose": "Choisir les éléments à sauvegarder",
          "descSkip": "Cochez ce que vous ne voulez pas dans vos sauvegardes. Tout le reste est sauvegardé, y compris les éléments ajoutés plus tard.",
          "descChoose": "Seuls les éléments cochés sont sauvegardés. Les éléments ajoutés plus tard ne le sont qu'une fois cochés ici.",
          "dev": "Développement",
          "empty": "Aucun monde, pack ou skin n'a été trouvé sur ce PC.",
          "keepNote": "Les copies déjà sauvegardées des éléments ignorés restent jusqu'à ce qu'elles sortent de vos points de sauvegarde.",
          "loadFailed": "Impossible de lister les éléments de ce PC : {{error}}",
          "loading": "Recherche de vos mondes, packs et skins…",
          "needOne": "Cochez au moins un élément.",
          "noMatches": "Aucun élément ne correspond à votre recherche.",
          "search": "Rechercher par nom",
          "skipNone": "Rien d'ignoré. Les {{total}} éléments sont sauvegardés.",
          "skipSummary": "{{count}} sur {{total}} ignorés",
          "skippedTag": "Ignoré",
          "summary": "Seront sauvegardés : {{count}} sur {{total}}",
          "filter": {
            "all": "Tout",
            "worlds": "Mondes",
            "addons": "Add-ons",
            "resource": "Ressources",
            "behavior": "Comportement",
            "skins": "Apparences"
          }
        }
      },
      "progress": {
        "backupInProgress": "Sauvegarde en cours",
        "checkingFiles": "Vérification de vos fichiers",
        "finishingBackup": "Finalisation de la sauvegarde",
        "finishingRestore": "Finalisation de la restauration",
        "preparingRestore": "Préparation de la restauration",
        "restoreInProgress": "Restauration en cours",
        "restoring": "Restauration de vos fichiers",
        "saving": "Enregistrement de votre sauvegarde",
        "uploading": "Envoi des fichiers modifiés",
        "workingOnBackup": "Sauvegarde en préparation"
      },
      "schedule": {
        "title": "Planification et historique",
        "desc": "Quand les sauvegardes s'exécutent et combien de points de sauvegarde sont conservés.",
        "label": "Planification",
        "manualOnly": "Manuelle uniquement",
        "daily": "Quotidienne",
        "weekly": "Hebdomadaire",
        "startupOnly": "Au démarrage uniquement",
        "dailyBackupTime": "Heure de sauvegarde quotidienne",
        "weeklyBackupDay": "Jour de sauvegarde hebdomadaire",
        "weeklyBackupTime": "Heure de sauvegarde hebdomadaire"
      },
      "scope": {
        "worlds": "Mondes",
        "resourcePacks": "Packs de ressources",
        "behaviorPacks": "Packs de comportement",
        "skins": "Apparences",
        "includeDevPacks": "Inclure les packs de développement"
      },
      "recovery": {
        "title": "Centre de récupération",
        "restoreFromBackup": "Restaurer depuis une sauvegarde",
        "refreshList": "Actualiser la liste",
        "restoreEverything": "Tout restaurer",
        "restoreEverythingDesc": "Récupérer chaque élément sauvegardé absent ou obsolète sur ce PC",
        "restoreSelected_one": "Restaurer la sélection ({{count}})",
        "restoreSelected_many": "Restaurer la sélection ({{count}})",
        "restoreSelected_other": "Restaurer la sélection ({{count}})",
        "searchPlaceholder": "Rechercher par nom...",
        "clearSearch": "Effacer la recherche",
        "filterAll": "Tout le contenu",
        "filterWorlds": "Mondes",
        "filterResourcePacks": "Packs de ressources",
        "filterBehaviorPacks": "Packs de comportement",
        "filterSkins": "Apparences",
        "sortLabel": "Trier par",
        "sortRecent": "Sauvegardés récemment",
        "sortName": "Nom (A-Z)",
        "sortVersions": "Nombre de versions",
        "savedItems": "Éléments sauvegardés",
        "selectAllShown": "Sélectionner tous les éléments affichés",
        "selectedCount_one": "{{count}} sélectionné",
        "selectedCount_many": "{{count}} sélectionnés",
        "selectedCount_other": "{{count}} sélectionnés",
        "itemCount_one": "Éléments : {{count}}",
        "itemCount_many": "Éléments : {{count}}",
        "itemCount_other": "Éléments : {{count}}",
        "selectItem": "Sélectionner {{name}}",
        "versionCount_one": "{{count}} version sauvegardée",
        "versionCount_many": "{{count}} versions sauvegardées",
        "versionCount_other": "{{count}} versions sauvegardées",
        "lastBackup": "Dernière sauvegarde : {{date}}",
        "versionTimeline": "Versions de sauvegarde",
        "latestVersion": "La plus récente",
        "changedFilesCount_one": "Fichiers modifiés : {{count}}",
        "changedFilesCount_many": "Fichiers modifiés : {{count}}",
        "changedFilesCount_other": "Fichiers modifiés : {{count}}",
        "restoreToMinecraft": "Restaurer dans Minecraft",
        "inProgress": "Récupération en cours",
        "preparing": "Préparation de la récupération",
        "noItemSelected": "Sélectionnez un élément dans la liste pour voir son historique de versions et ses options de récupération.",
        "noMatchingItems": "Aucun élément ne correspond à votre filtre ou à votre recherche.",
        "noSavedItems": "Aucune version de sauvegarde n'est encore disponible. Lancez d'abord une sauvegarde, puis revenez ici pour parcourir les éléments sauvegardés ou les récupérer plus tard.",
        "noSavedItemsYet": "Aucun élément sauvegardé pour le moment",
        "itemTypeWorld": "Monde",
        "itemTypeResource": "Pack de ressources",
        "itemTypeBehavior": "Pack de comportement",
        "itemTypeSkin": "Apparence",
        "itemFallback": "Élément",
        "statusModifiedLocally": "Modifié localement",
        "statusNotOnDevice": "Non installé actuellement",
        "statusNewerInCloud": "Version plus récente dans le cloud",
        "statusInSync": "Tout est synchronisé",
        "descModifiedLocallyWorld": "Votre monde sur ce PC diffère de cette sauvegarde. Avant tout changement, vous choisirez de le restaurer comme copie séparée ou de le remplacer.",
        "descModifiedLocallyItem": "La copie sur ce PC diffère de cette sauvegarde. Avant tout changement, vous choisirez de la conserver ou de la remplacer.",
        "descNotOnDevice": "Cet élément est enregistré dans votre sauvegarde mais absent de Minecraft. Restaurez-le pour l'installer.",
        "descNewerInCloud": "Cette version de sauvegarde contient des modifications non appliquées localement. Restaurez-la pour mettre à jour.",
        "descInSync": "Vos fichiers locaux correspondent à cet instantané de sauvegarde. Aucune récupération n'est nécessaire.",
        "everythingInSync": "Tout est synchronisé",
        "exportAsWorld": "Exporter en .mcworld",
        "exportAsPack": "Exporter en .mcpack",
        "exportSuccess": "{{name}} exporté avec succès",
        "exportFailed": "Échec de l'exportation : {{error}}",
        "missingContentBanner": "Certains éléments sauvegardés ne sont pas sur ce PC. Restaurez tout pour les récupérer, ou choisissez des éléments ci-dessous.",
        "minecraftBlocksRestore": "Fermez Minecraft pour restaurer. Restaurer pendant que le jeu est ouvert pourrait endommager vos mondes.",
        "started": "Récupération lancée",
        "done": "Restauration terminée.",
        "copyNote": "Les mondes restaurés comme copies apparaissent dans votre liste de mondes avec « (Restored » et la date après leur nom.",
        "partial": "Restauration terminée, mais certains fichiers n'ont pas pu être restaurés. Réessayez, ou restaurez ces éléments un par un.",
        "selectVersion": "Veuillez sélectionner une version de sauvegarde avant de restaurer.",
        "selectItemFirst": "Veuillez sélectionner au moins un élément à restaurer.",
        "chooseVersion": "Choisissez la version de sauvegarde",
        "loadFailed": "Impossible de charger les versions de sauvegarde : {{error}}",
        "confirm": {
          "recoverAllTitle": "Récupérer tous les éléments",
          "restoreSelectedTitle_one": "Restaurer les éléments sélectionnés ({{count}})",
          "restoreSelectedTitle_many": "Restaurer les éléments sélectionnés ({{count}})",
          "restoreSelectedTitle_other": "Restaurer les éléments sélectionnés ({{count}})",
          "restoringFrom": "Restauration de tous les éléments depuis :",
          "snapshotLabel": "Point de sauvegarde",
          "changedFiles_one": "{{count}} fichier modifié",
          "changedFiles_many": "{{count}} fichiers modifiés",
          "changedFiles_other": "{{count}} fichiers modifiés",
          "restoreFromSummary": "Vérifiez ce qui va changer sur ce PC avant de restaurer.",
          "statInSync": "Synchronisés",
          "statToRestore": "À restaurer",
          "statConflicts": "Conflits",
          "noConflicts": "Cela restaurera {{missing}} élément(s) manquant(s) et mettra à jour {{pending}} élément(s) depuis votre sauvegarde. Les éléments déjà à jour ne seront pas modifiés.",
          "hasConflicts_one": "{{count}} élément a des modifications locales qui diffèrent de la sauvegarde.",
          "hasConflicts_many": "{{count}} éléments ont des modifications locales qui diffèrent de la sauvegarde.",
          "hasConflicts_other": "{{count}} éléments ont des modifications locales qui diffèrent de la sauvegarde.",
          "policyTitle": "Règle de résolution des conflits",
          "policySafe": "Mode sûr (recommandé)",
          "policySafeDesc": "Restaurer les mondes en conflit comme nouvelles copies et conserver les packs/apparences locaux. Aucun travail local existant ne sera écrasé.",
          "policySkip": "Ignorer les éléments en conflit",
          "policySkipDesc": "Restaurer uniquement les éléments manquants. Conserver intacts tous les mondes, packs et apparences modifiés localement.",
          "policyCustom": "Examiner chaque élément",
          "policyCustomDesc": "Ouvrir la résolution des conflits élément par élément pour décider du traitement de chaque élément en conflit.",
          "policyOverwrite": "Écraser toutes les modifications locales",
          "policyOverwriteDesc": "Remplacer tous les fichiers locaux par les versions sauvegardées. Attention : les modifications locales non enregistrées seront perdues.",
          "proceed": "Lancer la récupération",
          "selectedNotInSnapshot_one": "{{count}} élément sélectionné ne figure pas dans ce point de sauvegarde et ne sera pas restauré. Choisissez un autre point de sauvegarde ci-dessus, ou restaurez-le depuis son propre historique de versions.",
          "selectedNotInSnapshot_many": "{{count}} éléments sélectionnés ne figurent pas dans ce point de sauvegarde et ne seront pas restaurés. Choisissez un autre point de sauvegarde ci-dessus, ou restaurez-les depuis leur propre historique de versions.",
          "selectedNotInSnapshot_other": "{{count}} éléments sélectionnés ne figurent pas dans ce point de sauvegarde et ne seront pas restaurés. Choisissez un autre point de sauvegarde ci-dessus, ou restaurez-les depuis leur propre historique de versions."
        },
        "conflicts": {
          "title": "Résoudre les conflits de restauration",
          "desc": "Choisissez comment résoudre les conflits avant de restaurer.",
          "filesCount_one": "{{count}} fichier en conflit détecté",
          "filesCount_many": "{{count}} fichiers en conflit détectés",
          "filesCount_other": "{{count}} fichiers en conflit détectés",
          "restoreAsCopy": "Restaurer comme nouvelle copie (option sûre par défaut)",
          "restoreAsCopyDesc": "Restaure une copie séparée du monde pour que votre monde local actuel reste sûr et intact.",
          "overwriteLocal": "Écraser le monde local",
          "overwriteLocalDesc": "Remplace entièrement le monde local par la version sauvegardée.",
          "overwriteLocalPack": "Écraser le pack local",
          "overwriteLocalPackDesc": "Remplace entièrement les fichiers du pack local par la version sauvegardée.",
          "overwriteLocalSkin": "Écraser l'apparence locale",
          "overwriteLocalSkinDesc": "Remplace entièrement l'apparence locale par la version sauvegardée.",
          "skip": "Ignorer",
          "skipDesc": "Conserver le monde local actuel et ne pas le restaurer.",
          "skipPack": "Ignorer le pack",
          "skipPackDesc": "Conserver le pack local actuel et ne pas le restaurer.",
          "skipSkin": "Ignorer l'apparence",
          "skipSkinDesc": "Conserver l'apparence locale actuelle et ne pas la restaurer.",
          "apply": "Appliquer et restaurer"
        }
      },
      "toggle": {
        "title": "Inclure dans la sauvegarde cloud",
        "hint": "Choisissez si la sauvegarde cloud inclut cet élément. Ce choix prime sur les réglages par type.",
        "never": "Pas encore sauvegardé",
        "backedUp": "Sauvegardé {{when}}",
        "outdated": "Modifications non sauvegardées · dernière sauvegarde {{when}}",
        "versionHistory": "Historique des versions",
        "versionHistoryHint": "Voir et restaurer des versions sauvegardées plus anciennes",
        "saveFailed": "Le réglage n'a pas pu être enregistré."
      }
    },
    "accountTitle": "Compte",
    "accountDesc": "Votre compte garde vos profils et vos réglages identiques sur tous vos appareils.",
    "accountUnavailableTitle": "Les comptes ne sont pas disponibles",
    "signedInAs": "Connecté en tant que {{name}}",
    "notSignedIn": "Non connecté",
    "manageAccount": "Gérer le compte",
    "syncMetadataTitle": "Synchronisation cloud (métadonnées uniquement)",
    "syncUnavailableTitle": "La synchronisation cloud n'est pas disponible",
    "sync": "Synchronisation cloud",
    "syncDesc": "Synchronise automatiquement les profils d'add-ons et les métadonnées des packs avec votre compte cloud, et récupère les dernières données au démarrage de l'application.",
    "signInToEnable": "Connectez-vous pour activer cette fonction.",
    "statusOnline": "État du cloud : en ligne",
    "statusDisabled": "État du cloud : désactivé",
    "uploading_one": "Envoi de {{count}} modification en attente",
    "uploading_other": "Envoi de {{count}} modifications en attente",
    "lastSynced": "Dernière synchronisation : {{date}}",
    "syncProfiles": "Synchroniser les profils d'add-ons",
    "syncProfilesDesc": "Sauvegarde et synchronise vos profils d'add-ons dans le cloud.",
    "syncPacks": "Synchroniser les packs",
    "syncPacksDesc": "Sauvegarde et synchronise les métadonnées des packs dans le cloud (add-ons, packs de ressources et packs de comportement).",
    "syncFrequency": "Fréquence de synchronisation",
    "syncFrequencyDesc": "Choisissez quand l'application synchronise vos données avec le cloud. Toutes les options d'intervalle synchronisent aussi au démarrage.",
    "syncTrigger": {
      "onEachEdit": "À chaque modification",
      "onStartupOnly": "Au démarrage uniquement",
      "every15m": "Toutes les 15 minutes",
      "every30m": "Toutes les 30 minutes",
      "every1h": "Toutes les heures",
      "every2h": "Toutes les 2 heures"
    },
    "gate": {
      "title": "Connectez-vous pour utiliser le cloud",
      "description": "Connectez-vous à votre compte Tessaline pour synchroniser les profils d'add-ons et les métadonnées des packs entre vos appareils et pour configurer les sauvegardes cloud.",
      "signInButton": "Se connecter"
    },
    "uploading_many": "Envoi de {{count}} modifications en attente"
  },
  "language": {
    "fallbackMessage": "Fichier de traduction introuvable, l’anglais est utilisé à la place",
    "failedChange": "Impossible de changer de langue",
    "title": "Langue",
    "description": "La langue de l'interface. Les textes des packs et des mondes gardent leur propre langue.",
    "systemOption": "Langue du système",
    "note": "Les messages issus des fichiers du jeu sont affichés tels quels."
  },
  "title": "Paramètres",
  "subtitle": "Configurez Tessaline à votre goût",
  "notAvailableInBuild": "Cette partie de l'application n'est pas encore disponible dans cette version.",
  "tabs": {
    "appearance": "Apparence",
    "installation": "Installation",
    "skinEditor": "Éditeur de skins",
    "updates": "Mises à jour",
    "cloud": "Cloud",
    "directories": "Dossiers",
    "language": "Langue",
    "about": "À propos"
  },
  "appearance": {
    "title": "Apparence",
    "description": "Choisissez l'aspect de l'interface. Les changements s'appliquent immédiatement.",
    "interfaceStyle": "Style de l'interface",
    "interfaceStyleDesc": "L'aspect général de l'application.",
    "workshop": "Atelier",
    "classic": "Classique",
    "bedrock": "Bedrock",
    "accentColor": "Couleur d'accent",
    "accentColorDesc": "Utilisée pour les mises en évidence, les boutons et les sélections du style actuel.",
    "accentOptions": {
      "green": "Vert",
      "brown": "Marron",
      "blue": "Bleu",
      "red": "Rouge",
      "violet": "Violet"
    },
    "colorMode": "Mode de couleur",
    "colorModeDesc": "Suivre le système, ou toujours utiliser des couleurs sombres ou claires.",
    "colorModeOptions": {
      "system": "Système",
      "dark": "Sombre",
      "light": "Clair"
    },
    "interfaceSize": "Taille de l'interface",
    "interfaceSizeDesc": "Rend le texte et les commandes plus petits ou plus grands.",
    "interfaceSizeNames": {
      "compact": "Compacte",
      "default": "Par défaut",
      "comfortable": "Confortable"
    },
    "interfaceSizeReset": "Réinitialiser",
    "interfaceSizeError": "La taille de l'interface n'a pas pu être modifiée.",
    "emberCompanion": "Ember la chatte",
    "emberCompanionDesc": "Une petite chatte qui vit dans le thème Bedrock. Elle explore l'application, fait la sieste, joue et réagit à ce que vous faites. Caressez-la, touchez-lui le museau ou soulevez-la.",
    "holidayDecorations": "Décorations de fêtes",
    "holidayDecorationsDesc": "De la neige sur la barre de titre et le bouton Marketplace pour les fêtes d'hiver, et un bonnet festif pour Ember. Affichées du 1er décembre au 6 janvier."
  },
  "installation": {
    "title": "Installation",
    "description": "Ce qui se passe lorsque vous installez des packs, des add-ons et des mondes.",
    "moveSourceToTrash": {
      "label": "Placer les fichiers installés dans la corbeille",
      "description": "Après une installation réussie, les fichiers d'origine sont placés dans la corbeille."
    },
    "downgradeBehavior": "Versions antérieures",
    "downgradeBehaviorDesc": "Que faire lorsqu'une installation remplacerait un pack par une version plus ancienne.",
    "downgradeBehaviorOptions": {
      "ask": "Demander à chaque fois",
      "allow": "Toujours autoriser"
    },
    "historyRetention": "Journal d'installation",
    "historyRetentionDesc": "Nombre d'installations conservées dans le journal de la page Installer.",
    "historyRetentionOptions": {
      "10": "10 entrées",
      "25": "25 entrées",
      "50": "50 entrées",
      "100": "100 entrées",
      "200": "200 entrées"
    },
    "historyRetentionCustom": "{{count}} entrées"
  },
  "skinEditor": {
    "title": "Éditeur de skins",
    "description": "Réglages par défaut de l'éditeur de skins de la page Skins.",
    "canvasSection": "Toile",
    "editingSection": "Édition",
    "recentSection": "Éléments récents",
    "defaultView": "Vue par défaut",
    "defaultViewDesc": "La vue dans laquelle l'éditeur s'ouvre.",
    "defaultViewOptions": {
      "2d": "Texture",
      "3d": "Modèle"
    },
    "showGrid": "Grille de pixels",
    "showGridDesc": "Affiche la grille sur la texture à l'ouverture de l'éditeur.",
    "gridColor": "Couleur de la grille",
    "gridColorOptions": {
      "white": "Blanc",
      "black": "Noir"
    },
    "gridStyle": "Intensité de la grille",
    "gridStyleOptions": {
      "subtle": "Discrète",
      "normal": "Normale",
      "strong": "Marquée"
    },
    "canvasTheme": "Fond de la toile",
    "canvasThemeDesc": "Le damier derrière les pixels transparents.",
    "canvasThemeOptions": {
      "light": "Clair",
      "dark": "Sombre"
    },
    "previewBackground": "Fond de l'aperçu",
    "previewBackgroundOptions": {
      "transparent": "Transparent",
      "dark": "Sombre",
      "light": "Clair"
    },
    "historyLimit": "Historique d'annulation",
    "historyLimitDesc": "Nombre d'étapes que vous pouvez annuler pour chaque skin.",
    "historySteps": "{{count}} étapes",
    "autosaveDelay": "Sauvegarde automatique",
    "autosaveDelayDesc": "Délai avant l'enregistrement de votre travail après une modification.",
    "autosaveDelayOptions": {
      "fast": "Rapide",
      "normal": "Normale",
      "relaxed": "Détendue"
    },
    "recentSkinsLimit": "Skins récents",
    "recentSkinsLimitDesc": "Nombre de skins ouverts récemment dont l'éditeur se souvient.",
    "recentSkinsCount": "{{count}} skins",
    "clearRecent": "Vider les listes récentes",
    "clearRecentDesc": "Oublie les skins ouverts récemment ou les couleurs utilisées récemment.",
    "clearRecentSkins": "Vider les skins",
    "clearRecentColors": "Vider les couleurs",
    "recentSkinsCleared": "Skins récents effacés",
    "recentColorsCleared": "Couleurs récentes effacées",
    "reset": "Réinitialiser les préférences",
    "resetDesc": "Remet chaque préférence de l'éditeur de skins à sa valeur par défaut.",
    "resetButton": "Rétablir les valeurs par défaut",
    "resetDone": "Préférences de l'éditeur de skins réinitialisées",
    "saveFailed": "Impossible d'enregistrer le réglage de l'éditeur de skins. Veuillez réessayer."
  },
  "updates": {
    "title": "Mises à jour",
    "description": "Comment Tessaline se tient à jour.",
    "autoDownload": "Télécharger les mises à jour automatiquement",
    "autoDownloadDesc": "Les nouvelles versions sont téléchargées en arrière-plan et installées quand vous le décidez.",
    "autoDownloadOpts": {
      "on": "Activé",
      "off": "Désactivé"
    }
  },
  "directories": {
    "title": "Dossiers du jeu",
    "description": "Les dossiers Minecraft dont Tessaline affiche les packs et les mondes.",
    "warning": "Ne modifiez ces dossiers que si Minecraft enregistre ses données ailleurs. Le contenu des dossiers qui ne sont plus listés ne sera pas affiché.",
    "primary": "Principal",
    "shared": "Partagé",
    "profile": "Profil",
    "loading": "Chargement des dossiers...",
    "none": "Aucun dossier de jeu trouvé.",
    "open": "Ouvrir le dossier",
    "change": "Modifier",
    "chooseFolder": "Choisir un dossier",
    "remove": "Retirer",
    "removeNamed": "Retirer {{path}}",
    "addFolders": "Ajouter des dossiers",
    "resetToDefault": "Rétablir la valeur par défaut",
    "unavailableTitle": "Les dossiers du jeu ne sont pas disponibles"
  },
  "about": {
    "title": "À propos",
    "version": "Version {{version}}",
    "description": "Tessaline gère les packs, add-ons, mondes et skins de Minecraft: Bedrock Edition sur cet ordinateur.",
    "changelog": "Notes de version",
    "community": "Communauté",
    "legal": "Mentions légales",
    "read": "Lire",
    "feedback": {
      "title": "Donner votre avis",
      "description": "Dites-nous ce qui fonctionne bien et ce qui pourrait être amélioré. Cela prend moins d'une minute.",
      "openButton": "Envoyer un avis",
      "formTitle": "Partagez votre avis",
      "formDescription": "Notez votre expérience et ajoutez un commentaire si vous le souhaitez.",
      "ratingPrompt": "Quelle note donneriez-vous à Tessaline ?",
      "starLabel_one": "{{count}} étoile",
      "starLabel_other": "{{count}} étoiles",
      "commentLabel": "Commentaires supplémentaires (facultatif)",
      "commentPlaceholder": "Ce que vous avez aimé, moins aimé ou aimeriez voir ensuite...",
      "counter": "{{count}} / 1200",
      "submit": "Envoyer l'avis",
      "chooseRating": "Veuillez choisir une note avant d'envoyer.",
      "thanks": "Merci pour votre avis !",
      "error": "Erreur : {{error}}",
      "starLabel_many": "{{count}} étoiles"
    },
    "discord": "Communauté Discord",
    "discordDesc": "Rejoignez notre serveur communautaire pour partager vos créations, obtenir de l'aide et suivre les nouveautés.",
    "joinDiscord": "Rejoindre Discord",
    "kofi": "Soutenir le projet",
    "kofiDesc": "Tessaline est développé sur du temps libre. Un petit don aide à le faire vivre.",
    "supportButton": "Faire un don",
    "privacyPolicy": "Politique de confidentialité",
    "privacyPolicyDesc": "Ce que Tessaline enregistre et envoie, et pourquoi.",
    "terms": "Conditions d'utilisation",
    "termsDesc": "Les conditions d'utilisation de Tessaline et de ses services en ligne."
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Chargement...",
  "cancel": "Annuler",
  "selectAll": "Tout sélectionner",
  "deselectAll": "Tout désélectionner",
  "close": "Fermer",
  "saving": "Enregistrement...",
  "enabled": "Activé",
  "disabled": "Désactivé",
  "signIn": "Se connecter",
  "refresh": "Actualiser",
  "select": "Sélectionner",
  "clear": "Effacer",
  "dismiss": "Ignorer",
  "delete": "Supprimer",
  "tryAgain": "Réessayer",
  "peekInside": "Voir le contenu",
  "openFolder": "Ouvrir le dossier",
  "prev": "Préc.",
  "next": "Suiv.",
  "showingRange": "{{first}}–{{last}} sur {{total}}",
  "failedDismissCloudMetadata": "Impossible d'ignorer les métadonnées cloud : {{error}}",
  "exportedFailed": "Exportés : {{exported}}, échecs : {{failed}}",
  "save": "Enregistrer",
  "rename": "Renommer",
  "manage": "Gérer",
  "collapse": "Replier",
  "expand": "Déplier",
  "on": "Activé",
  "off": "Désactivé",
  "yes": "Oui",
  "no": "Non",
  "unknown": "Inconnu",
  "error": "Erreur",
  "unexpectedError": "Erreur inattendue",
  "duplicate": "Dupliquer",
  "discard": "Abandonner",
  "applying": "Application...",
  "doNotApply": "Ne pas appliquer",
  "applySubset": "Appliquer les packs installés",
  "reset": "Réinitialiser",
  "createAccount": "Créer un compte",
  "verifyAndSignIn": "Vérifier le code et aller à la connexion",
  "usedEmailLink": "J'ai utilisé le lien de l'e-mail, aller à la connexion",
  "resendVerification": "Renvoyer l'e-mail de vérification",
  "backToCreateAccount": "Retour à la création de compte",
  "iveVerifiedEmail": "J'ai vérifié mon e-mail",
  "useDifferentAccount": "Utiliser un autre compte",
  "backToSignIn": "Retour à la connexion",
  "sendResetEmail": "Envoyer l'e-mail de réinitialisation",
  "resetPassword": "Réinitialiser le mot de passe",
  "show": "Afficher",
  "hide": "Masquer",
  "signOut": "Se déconnecter",
  "resendEmail": "Renvoyer l'e-mail",
  "uploading": "Envoi en cours...",
  "saveChanges": "Enregistrer les modifications",
  "resendCode": "Renvoyer le code",
  "sendNewCode": "Envoyer un nouveau code",
  "sendVerificationCode": "Envoyer le code de vérification",
  "verifyAndUpdate": "Vérifier et modifier",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "Déconnecter"
} satisfies TranslationTree;

export const colorPicker = {
  "open": "Choisir une couleur",
  "area": "Saturation et luminosité",
  "hue": "Teinte",
  "hex": "Couleur hexadécimale",
  "red": "Rouge",
  "green": "Vert",
  "blue": "Bleu"
} satisfies TranslationTree;

export const button = {
  "export": "Exporter",
  "delete": "Supprimer",
  "dismissBoth": "Ignorer les deux",
  "removeDismiss": "Supprimer / Ignorer",
  "removeBoth": "Supprimer les deux",
  "removeAll": "Tout supprimer",
  "peekRp": "Voir le PR",
  "peekBp": "Voir le PC",
  "openRpFolder": "Dossier du PR",
  "openBpFolder": "Dossier du PC",
  "exportMcpack": "Exporter en .mcpack",
  "removeAddon": "Supprimer l'add-on",
  "removeDismissAddon": "Supprimer / Ignorer l'add-on",
  "dismissFromCloud": "Ignorer dans le cloud",
  "createWorld": "Créer un monde",
  "creating": "Création...",
  "exportMcworld": "Exporter en .mcworld",
  "openFolder": "Ouvrir le dossier",
  "removeWorld": "Supprimer le monde",
  "savePacks": "Enregistrer les packs",
  "saveSettings": "Enregistrer les paramètres",
  "newProfile": "Nouveau",
  "applyToWorld": "Appliquer à un monde",
  "createProfile": "Créer le profil",
  "addPacksToProfile": "Ajouter des packs",
  "editPacks": "Modifier les packs",
  "removeFromProfile": "Retirer du profil",
  "applyProfile": "Appliquer le profil",
  "addPacks_one": "Ajouter {{count}} pack",
  "addPacks_many": "Ajouter {{count}} de packs",
  "addPacks_other": "Ajouter {{count}} packs",
  "updateSelection": "Mettre à jour la sélection"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Fermer la notification",
  "failedScanAddons": "Échec de l'analyse des add-ons : {{error}}",
  "failedScanWorlds": "Échec de l'analyse des mondes : {{error}}",
  "failedStartProviderSignIn": "Impossible de lancer la connexion au fournisseur.",
  "continueSignInBrowser": "Poursuivez la connexion à {{provider}} dans votre navigateur.",
  "couldNotStartRestoreOnboarding": "Impossible de lancer la restauration : {{error}}",
  "byosBackupFailedTitle": "Échec de la sauvegarde cloud",
  "byosBackupFailedReauth": "Votre connexion à {{provider}} a expiré, la sauvegarde planifiée n'a donc pas eu lieu. Reconnectez-vous pour garder votre contenu protégé.",
  "byosBackupFailedQuota": "Votre stockage {{provider}} est plein, la sauvegarde planifiée n'a donc pas pu être enregistrée. Libérez de l'espace ou ajustez ce qui est sauvegardé.",
  "byosBackupFailedGeneric": "Une sauvegarde planifiée a échoué : {{message}} Nous réessaierons automatiquement. Ouvrez Paramètres → Cloud pour plus de détails.",
  "byosBackupFailedAction": "Ouvrir les réglages de sauvegarde",
  "cloudSyncEnabled": "La synchronisation cloud est maintenant activée.",
  "controlSyncSettings": "Gérer la synchronisation",
  "cloudSyncReminderDesc": "Synchronisez automatiquement vos profils d'add-ons et les métadonnées des packs entre vos appareils.",
  "failedLoadSettings": "Impossible de charger les paramètres : {{error}}",
  "failedLoadPaths": "Impossible de charger les dossiers du jeu : {{error}}",
  "failedOpenDialog": "Le sélecteur de dossier n'a pas pu s'ouvrir : {{error}}",
  "settingSaveFailed": "Le réglage n'a pas pu être enregistré, la valeur précédente est rétablie.",
  "settingSaveFailedWithError": "Le réglage n'a pas pu être enregistré : {{error}}",
  "themeSwitched": "Passage à {{variant}}",
  "accentSwitched": "Couleur d'accent définie sur {{accent}}",
  "languageChanged": "Langue changée en {{language}}",
  "directoryUpdated": "Dossier du jeu mis à jour",
  "directoriesAdded": "Dossiers du jeu ajoutés : {{count}}",
  "directoryAlreadyListed": "Ce dossier est déjà dans la liste.",
  "directoryRemoved": "Dossier du jeu retiré",
  "pathsReset": "Dossiers du jeu rétablis par défaut",
  "cloudSyncToggled": "Synchronisation cloud : {{status}}",
  "cloudSyncDisabledAllOff": "Synchronisation cloud désactivée : toutes les catégories sont désactivées",
  "profileSyncToggled": "Synchronisation des profils d'add-ons : {{status}}",
  "packSyncToggled": "Synchronisation des packs : {{status}}",
  "syncFrequencySet": "Fréquence de synchronisation cloud réglée sur {{val}}",
  "genericError": "Un problème est survenu. Veuillez réessayer.",
  "removedAddon": "« {{name}} » supprimé",
  "failedRemoveAddon": "Impossible de supprimer l'add-on : {{error}}",
  "dismissedFromCloud": "« {{name}} » ignoré dans le cloud",
  "dismissedCloudAddon": "Add-on cloud « {{name}} » ignoré",
  "dismissedCloudMetadata_one": "{{count}} entrée de métadonnées cloud ignorée pour « {{name}} »",
  "dismissedCloudMetadata_many": "{{count}} entrées de métadonnées cloud ignorées pour « {{name}} »",
  "dismissedCloudMetadata_other": "{{count}} entrées de métadonnées cloud ignorées pour « {{name}} »",
  "removedLocalPack_one": "Pack local de « {{name}} » supprimé",
  "removedLocalPack_many": "Packs locaux de « {{name}} » supprimés",
  "removedLocalPack_other": "Packs locaux de « {{name}} » supprimés",
  "failedRemoveLocalPack_one": "Impossible de supprimer {{count}} pack local de « {{name}} »",
  "failedRemoveLocalPack_many": "Impossible de supprimer {{count}} packs locaux de « {{name}} »",
  "failedRemoveLocalPack_other": "Impossible de supprimer {{count}} packs locaux de « {{name}} »",
  "partiallyRemoved": "« {{name}} » partiellement supprimé",
  "exportedAddon": "« {{name}} » exporté",
  "failedExport": "Échec de l'export : {{error}}",
  "cloudOnlyCannotExport": "Les éléments uniquement dans le cloud ne peuvent pas être exportés, car ils ne sont pas installés sur cet ordinateur.",
  "exportedPacks_one": "{{count}} pack exporté",
  "exportedPacks_many": "{{count}} packs exportés",
  "exportedPacks_other": "{{count}} packs exportés",
  "skippedCloudOnlyExport_one": "{{count}} élément uniquement cloud ignoré pendant l'export.",
  "skippedCloudOnlyExport_many": "{{count}} éléments uniquement cloud ignorés pendant l'export.",
  "skippedCloudOnlyExport_other": "{{count}} éléments uniquement cloud ignorés pendant l'export.",
  "bulkExportFailed": "Échec de l'export groupé : {{error}}",
  "removedAddons_one": "{{count}} add-on supprimé",
  "removedAddons_many": "{{count}} add-ons supprimés",
  "removedAddons_other": "{{count}} add-ons supprimés",
  "failedRemoveAddons_one": "Impossible de supprimer {{count}} add-on",
  "failedRemoveAddons_many": "Impossible de supprimer {{count}} add-ons",
  "failedRemoveAddons_other": "Impossible de supprimer {{count}} add-ons",
  "copiedToClipboard": "Copié dans le presse-papiers",
  "failedCopyToClipboard": "Impossible de copier dans le presse-papiers",
  "worldSettingsSaved": "Paramètres du monde enregistrés",
  "failedSaveWorldSettings": "Échec de l'enregistrement des paramètres : {{error}}",
  "worldCreated": "Monde créé",
  "failedCreateWorld": "Échec de la création du monde : {{error}}",
  "renamedWorld": "Monde renommé en « {{name}} »",
  "failedRenameWorld": "Échec du renommage du monde : {{error}}",
  "updatedWorldPacks": "Packs mis à jour pour « {{name}} »",
  "failedUpdateWorldPacks": "Échec de la mise à jour des packs : {{error}}",
  "exportedWorld": "« {{name}} » exporté",
  "exportedWorlds_one": "{{count}} monde exporté",
  "exportedWorlds_many": "{{count}} mondes exportés",
  "exportedWorlds_other": "{{count}} mondes exportés",
  "removedWorld": "Monde « {{name}} » supprimé",
  "failedRemoveWorld": "Échec de la suppression du monde : {{error}}",
  "removedWorlds_one": "{{count}} monde supprimé",
  "removedWorlds_many": "{{count}} mondes supprimés",
  "removedWorlds_other": "{{count}} mondes supprimés",
  "failedRemoveWorlds_one": "Échec de la suppression de {{count}} monde",
  "failedRemoveWorlds_many": "Échec de la suppression de {{count}} mondes",
  "failedRemoveWorlds_other": "Échec de la suppression de {{count}} mondes",
  "noValidFiles": "Aucun fichier ou dossier d’add-on valide trouvé. Formats pris en charge : .mcpack, .mcaddon, .mcworld, .mctemplate, .zip ou dossiers",
  "unableToReadDroppedFiles": "Impossible de lire les chemins des fichiers déposés. Cliquez plutôt pour les parcourir.",
  "profileCreated": "Profil « {{name}} » créé",
  "profileSaved": "Profil « {{name}} » enregistré",
  "failedSaveProfile": "Échec de l'enregistrement du profil : {{error}}",
  "duplicatedProfile": "Dupliqué sous « {{name}} »",
  "failedDuplicateProfile": "Échec de la duplication du profil : {{error}}",
  "profileDeleted": "Profil « {{name}} » supprimé",
  "failedDeleteProfile": "Échec de la suppression du profil : {{error}}",
  "failedApplyProfile": "Échec de l'application du profil : {{error}}",
  "failedRefreshProfiles": "Échec de l’actualisation des profils : {{error}}",
  "backupNoItemsChosen": "Choisissez au moins un élément à sauvegarder.",
  "backupScopeMinRequired": "Au moins une catégorie de sauvegarde doit rester sélectionnée",
  "byosBackupDone": "Sauvegarde terminée.",
  "byosBackupNotRun": "La sauvegarde ne s'est pas exécutée : {{message}}",
  "byosBackupPartial": "Sauvegarde terminée, mais certains fichiers n'ont pas pu être envoyés. Ils seront réessayés la prochaine fois.",
  "byosBackupUpToDate": "Rien de nouveau à sauvegarder. Votre sauvegarde est déjà à jour.",
  "byosSwitchBlockedWhileRunning": "Une sauvegarde ou une restauration est en cours. Attendez qu'elle se termine avant de changer de fournisseur.",
  "failedDisconnectProvider": "Échec de la déconnexion du fournisseur : {{error}}",
  "failedFetchBackupStatus": "Échec de la récupération de l'état de sauvegarde : {{error}}",
  "errorWithText": "Erreur : {{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "Mise à jour terminée !",
  "checking": "Recherche de mises à jour…",
  "available": "Mise à jour disponible (v{{version}})",
  "downloading": "Téléchargement {{percent}} %",
  "readyToInstall": "Prêt à installer la v{{version}}",
  "failed": "Échec de la mise à jour",
  "upToDate": "À jour",
  "viewChangelog": "Voir les notes de version",
  "restartToInstall": "Redémarrer pour installer",
  "downloadUpdate": "Télécharger la mise à jour",
  "downloadAgain": "Télécharger à nouveau",
  "checkForUpdates": "Rechercher des mises à jour",
  "failedBanner": "Nous n'avons pas pu rechercher ou installer les mises à jour. Si une version plus récente est disponible, installez-la depuis le site web.",
  "openWebsite": "Ouvrir le site web",
  "dismiss": "Ignorer"
} satisfies TranslationTree;

export const greeting = {
  "morning": "Bonjour",
  "afternoon": "Bon après-midi",
  "evening": "Bonsoir"
} satisfies TranslationTree;

export const time = {
  "justNow": "À l’instant",
  "minutesAgo": "il y a {{count}} min",
  "hoursAgo": "il y a {{count}} h",
  "daysAgo": "il y a {{count}} j"
} satisfies TranslationTree;

export const days = {
  "sunday": "Dimanche",
  "monday": "Lundi",
  "tuesday": "Mardi",
  "wednesday": "Mercredi",
  "thursday": "Jeudi",
  "friday": "Vendredi",
  "saturday": "Samedi"
} satisfies TranslationTree;

export const type = {
  "resource": "Ressource",
  "behavior": "Comportement",
  "skin": "Skin",
  "world": "Monde",
  "resourcePack": "Pack de ressources",
  "behaviorPack": "Pack de comportement"
} satisfies TranslationTree;

export const stat = {
  "addons": "Add-ons",
  "resourcePacks": "Packs de ressources",
  "behaviorPacks": "Packs de comportement",
  "worlds": "Mondes",
  "totalSize": "Taille totale",
  "days": "Jour {{count}}",
  "inGameDay": "Jour en jeu",
  "lastPlayedAgo": "Joué pour la dernière fois {{when}}"
} satisfies TranslationTree;

export const quickActions = {
  "installAddon": "Installer un add-on",
  "importMcaddon": "Importer des fichiers .mcaddon",
  "settings": "Paramètres",
  "configurePaths": "Chemins et thème"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "Modifiés récemment",
  "viewAll": "Tout voir",
  "quickActions": "Actions rapides",
  "storage": "Stockage",
  "itemSummary": "Vous avez {{count}} éléments pour un total de {{size}}",
  "byosAttention": "Votre contenu n'est peut-être pas sauvegardé tant que ce problème n'est pas réglé."
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "Aucun élément pour l'instant",
  "noItemsYetDesc": "Installez des add-ons ou créez des mondes pour les voir ici.",
  "addonScanFailed": "Impossible de charger vos add-ons",
  "addonScanFailedDesc": "Une erreur s'est produite pendant l'analyse. Vérifiez le chemin de Minecraft dans les Paramètres, puis réessayez.",
  "noMatchingAddons": "Aucun add-on correspondant",
  "tryDifferentSearch": "Essayez un autre terme de recherche.",
  "noAddonsFound": "Aucun add-on trouvé",
  "noAddonsFoundDesc": "Installez des add-ons depuis la page Installer, ou vérifiez le chemin de Minecraft dans les Paramètres.",
  "noWorldsFound": "Aucun monde trouvé",
  "noWorldsFoundDesc": "Créez un monde dans Minecraft ou vérifiez le chemin de Minecraft dans les Paramètres.",
  "noMatchingWorlds": "Aucun monde correspondant",
  "noPacksFound": "Aucun pack trouvé",
  "noPacksFoundDesc": "Installez d'abord des packs depuis la page Installer.",
  "noPacksMatch": "Aucun pack correspondant",
  "tryAdjustingFilters": "Essayez d'ajuster vos filtres.",
  "noProfilesYet": "Aucun profil pour le moment",
  "clickNewProfile": "Cliquez sur « Nouveau » pour créer un profil.",
  "noProfilesMatch": "Aucun profil ne correspond",
  "noPacksAdded": "Aucun pack ajouté. Cliquez sur « Ajouter des packs » pour inclure des packs de ressources et de comportement.",
  "noProfileSelected": "Aucun profil sélectionné",
  "noProfileSelectedDesc": "Sélectionnez un profil dans la liste ou créez-en un pour regrouper des packs de ressources et de comportement.",
  "createWorldFirst": "Créez d'abord un monde."
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Réduire",
  "maximize": "Agrandir",
  "close": "Fermer",
  "clickToViewDetails": "Cliquer pour voir les détails",
  "selectMultipleAddons": "Sélectionner plusieurs add-ons",
  "exitSelectionMode": "Quitter le mode sélection",
  "dismissFromCloud": "Ignorer dans le cloud",
  "protectedInBackup": "Protégé par la sauvegarde",
  "exportSelected": "Exporter la sélection",
  "deleteSelected": "Supprimer la sélection",
  "memoryTier": "Niveau de mémoire",
  "clickToCopy": "Cliquer pour copier",
  "selectMultipleWorlds": "Sélectionner plusieurs mondes",
  "exitSelectionModeWorlds": "Quitter le mode sélection",
  "editUsername": "Modifier le nom d'utilisateur",
  "saveUsername": "Enregistrer le nom d'utilisateur"
} satisfies TranslationTree;

export const tabs = {
  "all": "Tout",
  "addons": "Add-ons",
  "resourcePacks": "Packs de ressources",
  "behaviorPacks": "Packs de comportement"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "La page {{page}} n’est pas encore prête",
  "notBuiltDesc": "Cette partie de Tessaline est encore en construction. Elle apparaîtra ici dans une prochaine version.",
  "account": "Compte",
  "loadFailed": "Impossible de charger cette page",
  "addonsTitle": "Add-ons",
  "addonsSubtitle": "Parcourez et gérez vos add-ons installés",
  "worldsTitle": "Mondes",
  "worldsSubtitle": "Parcourez et gérez vos mondes Minecraft Bedrock",
  "profilesTitle": "Profils"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "Rechercher",
  "addonsTab": "Rechercher des add-ons",
  "resourcePacks": "Rechercher des packs de ressources",
  "behaviorPacks": "Rechercher des packs de comportement",
  "worlds": "Rechercher des mondes...",
  "packs": "Rechercher des packs...",
  "filterFiles": "Filtrer les fichiers...",
  "profiles": "Rechercher des profils..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "Voir le contenu",
  "fileCount_one": "{{count}} fichier",
  "fileCount_many": "{{count}} de fichiers",
  "fileCount_other": "{{count}} fichiers",
  "truncated": "· 10 000 premières entrées affichées",
  "loading": "Chargement du contenu…",
  "openFolder": "Ouvrir le dossier",
  "openFile": "Ouvrir",
  "closePreview": "Fermer l’aperçu",
  "expandAll": "Tout déplier",
  "collapseAll": "Tout replier",
  "emptyFolder": "Ce dossier d’add-on est vide.",
  "couldNotRead": "Impossible de lire le contenu de l’add-on.",
  "noFilesMatch": "Aucun fichier ne correspond à « {{search}} »",
  "noPreview": "Aucun aperçu disponible pour ce fichier.",
  "linesCount_one": "{{count}} ligne",
  "linesCount_many": "{{count}} de lignes",
  "linesCount_other": "{{count}} lignes",
  "previewTruncated": "Aperçu tronqué : le fichier dépasse 512 Ko.",
  "formatCode": "Formater le code",
  "showRaw": "Afficher la source brute",
  "findInCode": "Rechercher dans le code (Ctrl+F)",
  "findPlaceholder": "Rechercher dans le fichier…",
  "noMatches": "Aucun résultat",
  "previousMatch": "Résultat précédent (Maj+Entrée)",
  "nextMatch": "Résultat suivant (Entrée)",
  "wrap": "Activer le retour à la ligne",
  "unwrap": "Désactiver le retour à la ligne",
  "copyCode": "Copier le code",
  "copied": "Copié !"
} satisfies TranslationTree;

export const badge = {
  "dev": "DEV",
  "addon": "add-on",
  "rpBp": "PR + PC",
  "rpAndBp": "Pack de ressources + Pack de comportement",
  "typePack": "Pack {{type}}",
  "cloudOnly": "cloud uniquement",
  "notInstalled": "Non installé sur ce PC",
  "partiallyInstalled": "partiellement installé",
  "partOfAddon": "Fait partie d'un add-on",
  "resourcePackShort": "PR",
  "behaviorPackShort": "PC",
  "verified": "Vérifié",
  "unverified": "Non vérifié"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "Aucune description",
  "noDescriptionAvailable": "Aucune description disponible.",
  "profileName": "p. ex. Refonte Survie, Config PvP...",
  "profileDescription": "Décrivez à quoi sert ce profil...",
  "yourName": "Votre nom",
  "username": "nom_utilisateur",
  "email": "vous@example.com",
  "password": "Au moins 8 caractères",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} ou nom d'utilisateur",
  "yourPassword": "Votre mot de passe",
  "digitCode": "Code à 6 chiffres",
  "newPassword": "Au moins 8 caractères",
  "currentPassword": "Votre mot de passe actuel",
  "enterCode": "Saisir le code"
} satisfies TranslationTree;

export const metadata = {
  "created": "Créé le : {{date}}",
  "updated": "Modifié le : {{date}}"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v",
  "size": "Taille",
  "version": "Version",
  "type": "Type",
  "modified": "Modifié",
  "pack": "Pack",
  "uuid": "UUID",
  "manifestFormat": "Format du manifeste",
  "modules": "Modules",
  "authors": "Auteurs",
  "license": "Licence",
  "homepage": "Site web",
  "generatedWith": "Généré avec",
  "packScope": "Portée du pack",
  "seed": "Graine",
  "worldType": "Type de monde",
  "folderName": "Nom du dossier",
  "gameVersion": "Version du jeu",
  "baseGameVersion": "Version de base du jeu",
  "experiments": "Expériences",
  "loadedInCreative": "Ouvert en Créatif",
  "inGameTime": "Temps en jeu",
  "lastPlayed": "Dernière partie"
} satisfies TranslationTree;

export const detail = {
  "linkedWith": "Lié à {{name}} ({{type}})",
  "cloudOnlyInfo": "Ce pack figure dans vos métadonnées cloud mais n'est pas installé sur cet ordinateur.",
  "minecraftVersion": "Minecraft",
  "minecraftVersionValue": "{{version}} ou plus récent",
  "modifiedAgo": "Modifié {{time}}",
  "subpacks": "Sous-packs ({{count}})",
  "usedInWorlds": "Utilisé dans {{count}} mondes",
  "usedInWorlds_one": "Utilisé dans {{count}} monde",
  "usedInWorlds_many": "Utilisé dans {{count}} mondes",
  "usedInWorlds_other": "Utilisé dans {{count}} mondes",
  "notActiveInWorlds": "Actif dans aucun monde pour l'instant.",
  "activeInGlobalResources": "Ce pack est actif dans les ressources globales"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "Détails techniques",
  "gameMode": "Mode de jeu",
  "difficulty": "Difficulté",
  "requireResourcePacks": "Packs de ressources requis",
  "spawnX": "Apparition X",
  "spawnY": "Apparition Y",
  "spawnZ": "Apparition Z",
  "cheatsEnabled": "Triches activées",
  "worldSettings": "Paramètres du monde",
  "gameRules": "Règles du jeu",
  "cheats": "Triches",
  "achievements": "Succès",
  "generatorOld": "Ancien",
  "generatorInfinite": "Infini",
  "generatorFlat": "Plat",
  "generatorUnknown": "Inconnu",
  "experimentsCount": "{{count}} activée(s)",
  "experimentsNone": "Aucune",
  "activePacks": "Packs actifs ({{count}})",
  "managePacks": "Ajouter ou retirer des packs pour ce monde",
  "noActivePacks": "Aucun pack actif",
  "rpCount_one": "🎨 {{count}} PR",
  "rpCount_many": "🎨 {{count}} PR",
  "rpCount_other": "🎨 {{count}} PR",
  "bpCount_one": "⚙️ {{count}} PC",
  "bpCount_many": "⚙️ {{count}} PC",
  "bpCount_other": "⚙️ {{count}} PC",
  "achievementsDisabled": "Succès désactivés",
  "achievementsEnabled": "Succès activés",
  "basic": "Général",
  "worldName": "Nom du monde",
  "myWorldOptional": "Mon monde (facultatif)",
  "myWorldDefault": "Mon monde",
  "seed": "Graine",
  "random": "Aléatoire",
  "worldType": "Type de monde",
  "gameplay": "Jouabilité",
  "options": "Options",
  "enableCheats": "Activer les triches",
  "showCoordinates": "Afficher les coordonnées",
  "startWithMap": "Commencer avec une carte",
  "bonusChest": "Coffre bonus"
} satisfies TranslationTree;

export const modal = {
  "leaveUnsavedBody": "Les modifications de votre profil ne sont pas encore enregistrées. Quitter cette page et les perdre ?",
  "leaveWithoutSaving": "Quitter sans enregistrer",
  "stayOnPage": "Rester sur la page",
  "exitConfirmTitle": "Sauvegarde ou restauration en cours",
  "exitConfirmBody": "Une sauvegarde ou une restauration cloud est en cours. Quitter maintenant peut interrompre des opérations sur les fichiers et laisser des données incomplètes ou corrompues. Voulez-vous vraiment quitter ?",
  "exitCancel": "Continuer",
  "exitForce": "Quitter quand même",
  "restoreCloudBackupsTitle": "Restaurez vos sauvegardes cloud sur cet appareil",
  "restoreCloudBackupsBody1": "Nous avons trouvé des réglages de sauvegarde existants pour <strong>{{provider}}</strong>.",
  "restoreCloudBackupsBody2": "Connectez {{provider}} pour continuer, puis nous ouvrirons le centre de récupération...",
  "remindMeLater": "Me le rappeler plus tard",
  "noNever": "Non, jamais",
  "openingSignIn": "Ouverture de la connexion à {{provider}}...",
  "restoreFrom": "Restaurer depuis {{provider}}",
  "areYouSure": "Êtes-vous sûr ?",
  "changeDirectoryWarning": "Changer un dossier du jeu modifie les packs et les mondes que Tessaline affiche et gère. Continuer ?",
  "removeDirectoryWarning": "Ne plus analyser {{path}} ? Rien n'est supprimé dans le dossier.",
  "removeAddonTitle": "Supprimer l'add-on",
  "dismissCloudAddonTitle": "Ignorer l'add-on cloud",
  "removeAddonBody": "Voulez-vous vraiment supprimer « {{name}} » ? Les fichiers du pack seront placés dans la Corbeille.",
  "dismissCloudAddonBody": "Voulez-vous vraiment ignorer « {{name}} » ? Cela retire la carte de métadonnées de votre cloud sans toucher aux fichiers locaux.",
  "dismissBothCloudBody": "Voulez-vous vraiment ignorer « {{name}} » dans le cloud et supprimer les packs locaux ? La carte de métadonnées sera retirée de votre cloud et les fichiers du pack placés dans la Corbeille.",
  "removeDismissMixedBody": "Voulez-vous vraiment supprimer/ignorer les éléments sélectionnés ? Les fichiers locaux seront placés dans la Corbeille et les métadonnées cloud retirées.",
  "removeBothLocalBody": "Voulez-vous vraiment supprimer les deux packs locaux de « {{name}} » ? Les fichiers du pack seront placés dans la Corbeille.",
  "removeAddonsTitle_one": "Supprimer {{count}} add-on",
  "removeAddonsTitle_many": "Supprimer {{count}} add-ons",
  "removeAddonsTitle_other": "Supprimer {{count}} add-ons",
  "bulkRemoveBody_one": "Voulez-vous vraiment supprimer {{count}} add-on ? Tous les fichiers sélectionnés seront placés dans la Corbeille.",
  "bulkRemoveBody_many": "Voulez-vous vraiment supprimer {{count}} add-ons ? Tous les fichiers sélectionnés seront placés dans la Corbeille.",
  "bulkRemoveBody_other": "Voulez-vous vraiment supprimer {{count}} add-ons ? Tous les fichiers sélectionnés seront placés dans la Corbeille.",
  "createNewWorld": "Créer un nouveau monde",
  "manageWorldPacksTitle": "Gérer les packs du monde",
  "removeWorld": "Supprimer le monde",
  "removeWorldBody": "Voulez-vous vraiment supprimer <strong>{{name}}</strong> ? Les fichiers du monde seront déplacés vers la Corbeille.",
  "removeWorlds_one": "Supprimer {{count}} monde",
  "removeWorlds_many": "Supprimer {{count}} mondes",
  "removeWorlds_other": "Supprimer {{count}} mondes",
  "removeWorldsBody_one": "Voulez-vous vraiment supprimer <strong>{{count}} monde</strong> ? Tous les fichiers du monde sélectionné seront déplacés vers la Corbeille.",
  "removeWorldsBody_many": "Voulez-vous vraiment supprimer <strong>{{count}} mondes</strong> ? Tous les fichiers des mondes sélectionnés seront déplacés vers la Corbeille.",
  "removeWorldsBody_other": "Voulez-vous vraiment supprimer <strong>{{count}} mondes</strong> ? Tous les fichiers des mondes sélectionnés seront déplacés vers la Corbeille.",
  "deleteProfileTitle": "Supprimer le profil",
  "deleteProfileBody": "Voulez-vous vraiment supprimer {{name}} ? Cette action est irréversible.",
  "applyProfileTitle": "Appliquer le profil à un monde",
  "applyProfileBody": "Appliquer {{name}} à un monde. Les packs de ressources et de comportement actuels du monde seront remplacés.",
  "applyProfileSummary": "Seront appliqués : packs de ressources, {{rpCount}} ; packs de comportement, {{bpCount}}.",
  "missingPacksTitle": "Certains packs ne sont pas installés",
  "missingPacksBody": "{{name}} contient des packs qui ne sont pas installés sur ce PC. Si vous continuez, seuls les packs installés seront appliqués au monde.",
  "addPacksTitle": "Ajouter des packs au profil",
  "disconnectProvider": "Déconnecter {{provider}}",
  "disconnectProviderDesc": "Se déconnecter de {{provider}} sur tous les appareils connectés ? Les sauvegardes cloud sont conservées, sauf si vous choisissez de les supprimer ci-dessous.",
  "switchProvider": "Passer à {{provider}}",
  "switchProviderConfirm": "Changer de fournisseur",
  "switchProviderDesc": "Passer de {{oldProvider}} à {{newProvider}} déconnectera {{oldProvider}} et reprendra vos sauvegardes sur {{newProvider}}. Vos sauvegardes {{oldProvider}} existantes restent intactes, sauf si vous les supprimez ci-dessous. Cela change la connexion sur tous les appareils connectés.",
  "switchProviderDeleteRemote": "Supprimer aussi mes sauvegardes Tessaline sur {{provider}}"
} satisfies TranslationTree;

export const bulk = {
  "selected": "Sélection : {{count}}",
  "noneSelected": "Aucune sélection",
  "exportSelected": "Exporter les mondes sélectionnés dans un dossier",
  "deleteSelected": "Supprimer les mondes sélectionnés"
} satisfies TranslationTree;

export const sort = {
  "date": "Date",
  "size": "Taille",
  "name": "Nom",
  "newestFirst": "Plus récents d'abord",
  "oldestFirst": "Plus anciens d'abord",
  "largestFirst": "Plus volumineux d'abord",
  "smallestFirst": "Plus légers d'abord",
  "aToZ": "A → Z",
  "zToA": "Z → A",
  "prefix": "Tri : ",
  "newest": "Plus récents",
  "oldest": "Plus anciens",
  "largest": "Plus volumineux",
  "smallest": "Plus légers"
} satisfies TranslationTree;

export const gameMode = {
  "survival": "Survie",
  "creative": "Créatif",
  "adventure": "Aventure",
  "spectator": "Spectateur",
  "hardcore": "Extrême"
} satisfies TranslationTree;

export const difficulty = {
  "peaceful": "Paisible",
  "easy": "Facile",
  "normal": "Normale",
  "hard": "Difficile"
} satisfies TranslationTree;

export const gameRules = {
  "groupGeneral": "Paramètres généraux du monde",
  "groupSpawn": "Point d'apparition du monde",
  "groupPlayer": "Joueur et jouabilité",
  "groupCombat": "Combat et dégâts",
  "groupEnvironment": "Mécaniques du monde et de l'environnement",
  "groupCheatsMaster": "Contrôle principal",
  "groupCycles": "Environnement et cycles",
  "groupCommands": "Jouabilité et commandes",
  "groupAdvanced": "Paramètres avancés",
  "showCoordinates": "Afficher les coordonnées",
  "immediateRespawn": "Réapparition immédiate",
  "pvp": "Tirs alliés",
  "fallDamage": "Dégâts de chute",
  "fireDamage": "Dégâts de feu",
  "drowningDamage": "Dégâts de noyade",
  "fireSpreads": "Propagation du feu",
  "tntExplodes": "La TNT explose",
  "mobLoot": "Butin des créatures",
  "naturalRegeneration": "Régénération naturelle",
  "tileDrops": "Objets des blocs",
  "respawnBlocksExplode": "Les blocs de réapparition explosent",
  "daylightCycle": "Cycle jour/nuit",
  "weatherCycle": "Cycle météo",
  "mobSpawning": "Apparition des créatures",
  "mobGriefing": "Dégâts des créatures",
  "entityDrops": "Objets des entités",
  "keepInventory": "Conserver l'inventaire",
  "commandBlocks": "Blocs de commande",
  "educationFeatures": "Fonctionnalités de Minecraft Education",
  "randomTickSpeed": "Vitesse des ticks aléatoires",
  "max4096": "4096 max."
} satisfies TranslationTree;

export const warning = {
  "achievementsDisabled": "Les succès seront désactivés",
  "achievementsDisabledCreative": "passer en mode Créatif désactive définitivement les succès pour ce monde.",
  "achievementsDisabledCheats": "activer les triches désactive définitivement les succès pour ce monde."
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "Le nom du monde ne peut pas dépasser 50 caractères.",
  "worldNameChars": "Le nom du monde contient des caractères non valides.",
  "profileNameRequired": "Le nom du profil est obligatoire"
} satisfies TranslationTree;

export const status = {
  "unsaved": "Non enregistré",
  "unsavedParen": "(non enregistré)",
  "installed": "Installé",
  "missing": "Manquant",
  "verified": "Vérifié",
  "notVerified": "Non vérifié : consultez votre boîte de réception pour l'e-mail de vérification.",
  "unsavedChanges": "Vous avez des modifications non enregistrées"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "Icône du profil",
  "profileName": "Nom du profil",
  "description": "Description",
  "optional": "(facultatif)",
  "packs": "Packs",
  "displayName": "Nom affiché",
  "username": "Nom d'utilisateur",
  "email": "E-mail",
  "password": "Mot de passe",
  "emailOrUsername": "E-mail ou nom d'utilisateur",
  "emailAddress": "Adresse e-mail",
  "verificationCode": "Code de vérification",
  "newPassword": "Nouveau mot de passe",
  "currentPassword": "Mot de passe actuel",
  "emailVerificationCode": "Code de vérification reçu par e-mail",
  "privateProfile": "Profil privé",
  "privateProfileDesc": "Vous seul pouvez voir les données de votre profil"
} satisfies TranslationTree;

export const packType = {
  "resource": "Ressources",
  "behavior": "Comportement",
  "other": "Autre",
  "dev": "Dév.",
  "addonRpBp": "Extension · PR + PC",
  "addonDev": "Extension · PR + PC · Dév."
} satisfies TranslationTree;

export const pack = {
  "resourcePackVersion": "Pack de ressources · v{{version}}",
  "behaviorPackVersion": "Pack de comportement · v{{version}}"
} satisfies TranslationTree;

export const profile = {
  "packCount_one": "{{count}} pack",
  "packCount_many": "{{count}} de packs",
  "packCount_other": "{{count}} packs",
  "packCounts": "{{resource}} ressources · {{behavior}} comportement"
} satisfies TranslationTree;

export const dangerZone = {
  "deleteProfileDesc": "Supprimer définitivement ce profil. Les packs installés et les mondes ne sont pas touchés."
} satisfies TranslationTree;

export const packPicker = {
  "selectionCount": "{{checked}} sélectionné(s) · {{shown}} affiché(s)"
} satisfies TranslationTree;

export const units = {
  "bytes": " o",
  "kilobytes": " Ko",
  "megabytes": " Mo",
  "gigabytes": " Go"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "Seules les métadonnées cloud de ressources ou de comportement peuvent être ignorées.",
  "authNotConfigured": "Connexion non configurée",
  "authConfigDesc": "Définissez MAIN_VITE_SUPABASE_URL et MAIN_VITE_SUPABASE_PUBLISHABLE_KEY dans votre fichier .env.",
  "allFieldsRequired": "Tous les champs sont obligatoires.",
  "emailPasswordRequired": "L'e-mail et le mot de passe sont obligatoires.",
  "enterEmailAddress": "Saisissez une adresse e-mail",
  "fillRequiredFields": "Veuillez remplir tous les champs obligatoires.",
  "noAccountEmail": "Aucune adresse e-mail n'est associée à ce compte.",
  "verificationCodeRequired": "Le code de vérification est obligatoire.",
  "currentPasswordRequired": "Le mot de passe actuel est obligatoire.",
  "newPasswordRequired": "Le nouveau mot de passe est obligatoire.",
  "usernameRequired": "Le nom d'utilisateur est obligatoire.",
  "usernameSpaces": "Le nom d'utilisateur ne peut pas contenir d'espaces.",
  "usernameLength": "Le nom d'utilisateur doit compter de {{min}} à {{max}} caractères.",
  "usernameChars": "Le nom d'utilisateur ne peut contenir que des lettres, des chiffres, des traits de soulignement et des tirets.",
  "displayNameRequired": "Le nom affiché est obligatoire.",
  "displayNameLength": "Le nom affiché doit compter entre {{min}} et {{max}} caractères.",
  "emailRequired": "L'e-mail est obligatoire.",
  "invalidEmail": "Saisissez une adresse e-mail valide.",
  "passwordLength": "Le mot de passe doit compter au moins {{min}} caractères.",
  "passwordLetter": "Le mot de passe doit contenir au moins une lettre.",
  "passwordNumber": "Le mot de passe doit contenir au moins un chiffre.",
  "identifierRequired": "L'e-mail ou le nom d'utilisateur est obligatoire.",
  "signInForBackupProvider": "Connectez-vous à votre compte cloud avant de connecter un fournisseur de sauvegarde.",
  "service": {
    "noAnswerInTime": "Le service n'a pas répondu à temps.",
    "accountUnreachable": "Tessaline n'a pas pu joindre le service de compte. Vérifiez votre connexion et réessayez.",
    "cloudUnreachable": "Tessaline n'a pas pu joindre le service cloud. Vérifiez votre connexion et réessayez.",
    "updateUnreachable": "Tessaline n'a pas pu joindre le service de mise à jour. Vérifiez votre connexion et réessayez.",
    "accountHttpError": "Le service de compte a répondu par une erreur (HTTP {{status}}). Réessayez plus tard.",
    "cloudHttpError": "Le service cloud a répondu par une erreur (HTTP {{status}}). Réessayez plus tard.",
    "accountUnreadable": "Le service de compte a envoyé une réponse que Tessaline n'a pas pu lire. Réessayez plus tard.",
    "cloudUnreadable": "Le service cloud a envoyé une réponse que Tessaline n'a pas pu lire. Réessayez plus tard.",
    "providerUnreadable": "{{provider}} a envoyé une réponse que Tessaline n'a pas pu lire. Réessayez plus tard.",
    "providerUnreachable": "Tessaline n'a pas pu joindre {{provider}} : vérifiez votre connexion.",
    "providerTimeout": "{{provider}} n'a pas répondu à temps : vérifiez votre connexion et réessayez.",
    "storageUnreachable": "Tessaline n'a pas pu joindre votre stockage cloud : vérifiez votre connexion.",
    "storageTimeout": "Votre stockage cloud n'a pas répondu à temps : vérifiez votre connexion et réessayez.",
    "cloudServiceUnreachable": "Tessaline n'a pas pu joindre le service cloud : vérifiez votre connexion.",
    "cloudServiceTimeout": "Le service cloud n'a pas répondu à temps : vérifiez votre connexion et réessayez."
  }
} satisfies TranslationTree;

export const toggle = {
  "devPacks": "Packs de dév."
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const profileIcon = {
  "description": "Une icône unique est générée pour ce profil.",
  "regenerate": "Régénérer"
} satisfies TranslationTree;

export const skins = {
  "title": "Skins",
  "tabs": {
    "viewer": "Visionneuse",
    "editor": "Éditeur"
  },
  "toast": {
    "failedLoad": "Impossible de charger la bibliothèque de skins : {{error}}"
  },
  "viewer": {
    "library": "Bibliothèque de skins",
    "refresh": "Actualiser la bibliothèque",
    "searchPlaceholder": "Rechercher des skins...",
    "clearSearch": "Effacer la recherche",
    "skinCount_one": "{{count}} skin",
    "skinCount_many": "{{count}} skins",
    "skinCount_other": "{{count}} skins",
    "devBadge": "DEV",
    "noSkins": "Aucun skin trouvé",
    "noSkinsDesc": "Installez des packs de skins pour commencer",
    "noActiveSkin": "Aucun skin sélectionné",
    "customSkins": "Skins personnalisés",
    "edit": "Modifier le skin",
    "animations": "Animations",
    "animationIdle": "Repos",
    "animationWalk": "Marche",
    "animationRun": "Course",
    "animationWave": "Salut",
    "modelSteve": "Steve",
    "modelAlex": "Alex",
    "modelClassicShort": "Classique",
    "modelSlimShort": "Fin",
    "resetZoom": "Réinitialiser le zoom",
    "bgDark": "Sombre",
    "bgLight": "Clair",
    "bgTransparent": "Transparent",
    "previewUnavailable": "Aperçu 3D indisponible",
    "webglNotSupported": "WebGL n’est pas pris en charge par ce navigateur",
    "failedLoad": "Impossible de charger le skin"
  },
  "editor": {
    "autosaveRecovered": "Modifications non enregistrées du skin récupérées",
    "save": "Enregistrer",
    "saveShortcut": "Ctrl+S",
    "saved": "Skin enregistré",
    "saveError": "Impossible d’enregistrer le skin",
    "skinCreated": "Nouveau skin créé",
    "importError": "Impossible d’importer le skin",
    "invalidFormat": "Format de skin non valide. PNG de 64x64 ou 64x32 attendu.",
    "copySuffix": "copie",
    "undo": "Annuler l’action",
    "redo": "Rétablir",
    "grid": "Afficher la grille",
    "brushSizeValue": "Pinceau : {{size}} px",
    "checkerboardTheme": "Thème du damier",
    "checkerboardLight": "Clair",
    "checkerboardDark": "Sombre",
    "unsavedChanges": "Vous avez des modifications non enregistrées",
    "unsavedChangesDesc": "Voulez-vous enregistrer vos modifications avant de quitter ?",
    "saveChanges": "Enregistrer les modifications",
    "discardChanges": "Abandonner les modifications",
    "tools": {
      "pencil": "Crayon",
      "eraser": "Gomme",
      "fill": "Remplissage",
      "picker": "Pipette",
      "pencilShortcut": "P",
      "eraserShortcut": "E",
      "fillShortcut": "G",
      "pickerShortcut": "I"
    },
    "colors": {
      "recent": "Couleurs récentes"
    },
    "bodyParts": {
      "previewTitle": "Parties 3D",
      "showAll": "Tout afficher",
      "hidePart": "Masquer : {{part}}",
      "showPart": "Afficher : {{part}}",
      "head": "Tête",
      "body": "Corps",
      "rightArm": "Bras droit",
      "leftArm": "Bras gauche",
      "rightLeg": "Jambe droite",
      "leftLeg": "Jambe gauche"
    },
    "region": {
      "face": {
        "top": "Dessus",
        "bottom": "Dessous",
        "right": "Côté droit",
        "left": "Côté gauche",
        "front": "Avant",
        "back": "Arrière"
      },
      "layer": {
        "base": "Couche de base",
        "outer": "Couche extérieure"
      },
      "unused": "Zone inutilisée (non affichée en jeu)"
    },
    "paintLayer": {
      "label": "Couche peinte",
      "auto": "Automatique",
      "base": "De base",
      "outer": "Extérieure",
      "autoHint": "Peint la couche sous le curseur et y reste pendant tout le trait",
      "baseHint": "Peint uniquement la couche de base. La couche extérieure est estompée pour voir en dessous",
      "outerHint": "Peint uniquement la couche extérieure, y compris ses zones vides"
    },
    "view": {
      "view2d": "Disposition 2D",
      "view3d": "Disposition 3D",
      "zoomIn": "Zoom avant",
      "zoomOut": "Zoom arrière",
      "resetView": "Réinitialiser la vue"
    },
    "templates": {
      "title": "Modèles",
      "blank": "Vide",
      "steve": "Steve",
      "alex": "Alex"
    },
    "landing": {
      "title": "Éditeur de skins",
      "subtitle": "Créez, importez et modifiez des skins Minecraft",
      "newSkin": "Nouveau skin",
      "newSkinDesc": "Partir d’une toile vierge ou d’un modèle",
      "openLibrary": "Ouvrir depuis la bibliothèque",
      "openLibraryDesc": "Modifier un skin existant de votre bibliothèque",
      "importFile": "Importer un fichier",
      "importFileDesc": "Importer un fichier PNG comme nouveau skin",
      "recent": "Ouvrir un récent",
      "noRecent": "Aucun skin récent. Créez-en ou importez-en un pour commencer.",
      "justNow": "À l’instant",
      "minutesAgo_one": "il y a {{count}} min",
      "minutesAgo_many": "il y a {{count}} min",
      "minutesAgo_other": "il y a {{count}} min",
      "hoursAgo_one": "il y a {{count}} h",
      "hoursAgo_many": "il y a {{count}} h",
      "hoursAgo_other": "il y a {{count}} h",
      "daysAgo_one": "il y a {{count}} j",
      "daysAgo_many": "il y a {{count}} j",
      "daysAgo_other": "il y a {{count}} j",
      "searchPlaceholder": "Rechercher des skins...",
      "noSkinsInLibrary": "Aucun skin trouvé"
    },
    "newDialog": {
      "title": "Nouveau skin",
      "nameLabel": "Nom du skin",
      "namePlaceholder": "Nouveau skin",
      "create": "Créer",
      "blankDesc": "Partir d’une toile transparente",
      "steveDesc": "Utiliser le modèle Steve d’origine",
      "alexDesc": "Utiliser le modèle Alex d’origine"
    },
    "saveAsDialog": {
      "title": "Enregistrer sous",
      "nameLabel": "Nom du nouveau skin",
      "namePlaceholder": "Copie du skin",
      "save": "Enregistrer"
    },
    "fileMenu": {
      "label": "Fichier",
      "newSkin": "Nouveau skin",
      "openLibrary": "Ouvrir depuis la bibliothèque",
      "importFile": "Importer un fichier",
      "openRecent": "Ouvrir un récent",
      "save": "Enregistrer",
      "saveAs": "Enregistrer sous",
      "saveAsPng": "Enregistrer en PNG",
      "close": "Fermer"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "Sauvegarde {{percent}} %",
  "byosRestoring": "Restauration {{percent}} %",
  "byosWorking": "Sauvegarde…"
} satisfies TranslationTree;

export const install = {
  "title": "Installer",
  "subtitle": "Installer des packs d’add-ons, des mondes et des skins",
  "installing": "Installation...",
  "installingDesc": "Chaque source est inspectée, seul le contenu valide est installé",
  "browseFiles": "Parcourir les fichiers",
  "browseFolders": "Parcourir les dossiers",
  "dragDropTitle": "Glissez-déposez des fichiers ou dossiers d’add-ons",
  "dropFilesHere": "Déposez les fichiers ou dossiers ici !",
  "clickToBrowse": "ou choisissez des fichiers ou dossiers ci-dessous",
  "folderFormat": "dossier",
  "installedCount_one": "{{count}} cible installée",
  "installedCount_many": "{{count}} cibles installées",
  "installedCount_other": "{{count}} cibles installées",
  "filesNeedingAttention_one": "dont {{count}} fichier à vérifier",
  "filesNeedingAttention_many": "dont {{count}} fichiers à vérifier",
  "filesNeedingAttention_other": "dont {{count}} fichiers à vérifier",
  "installationFailed": "L’installation a échoué.",
  "processLog": "Journal d’installation",
  "detailsShow": "Détails",
  "detailsHide": "Masquer les détails",
  "kind": {
    "pack": "Pack de contenu",
    "bundle": "Lot",
    "world": "Monde",
    "java_shader": "Pack de shaders Java Edition",
    "java_resource_pack": "Pack de ressources Java Edition",
    "unknown": "Inconnu"
  },
  "action": {
    "installed": "Installé",
    "updated": "Mis à jour",
    "downgraded": "Rétrogradé",
    "reinstalled": "Réinstallé"
  },
  "status": {
    "skipped": "Ignoré",
    "installed": "Installé",
    "partial": "Partiel",
    "failed": "Échec"
  },
  "dependency": {
    "missingNamed": "{{pack}} a besoin d’un pack compagnon qui n’est pas installé (son identifiant : {{uuid}}). Récupérez-le sur la même page de téléchargement et installez-le.",
    "missing": "Le pack est installé, mais un ou plusieurs packs compagnons requis sont introuvables. Consultez la page de téléchargement et installez tous les packs compagnons requis.",
    "missingBundle": "Les packs disponibles sont installés. Ce lot fait référence à un pack compagnon supplémentaire qui n’était pas inclus, mais l’add-on peut tout de même fonctionner normalement. En cas de problème, consultez la page de téléchargement d’origine ou contactez le créateur."
  },
  "issue": {
    "noContent": "Aucun pack ni monde pour Minecraft: Bedrock Edition n’y a été trouvé : vérifiez que vous avez téléchargé la version Bedrock Edition.",
    "copyFailed": "Les fichiers n’ont pas pu être copiés dans le dossier du jeu : vérifiez l’espace disque libre, puis relancez l’installation.",
    "trashFailed": "Installé, mais le fichier téléchargé n’a pas pu être placé dans la corbeille : supprimez-le vous-même si vous n’en avez plus besoin.",
    "damaged": "Le fichier est endommagé ou incomplet : téléchargez-le à nouveau.",
    "fileNotFound": "Le fichier n’est plus là : il a été déplacé ou supprimé. Choisissez-le à nouveau là où il se trouve maintenant.",
    "unsupportedType": "Ce type de fichier ne peut pas être installé : choisissez un fichier .mcpack, .mcaddon, .mcworld, .mctemplate ou .zip, ou un dossier.",
    "unsafePaths": "Le fichier tente d’écrire en dehors de son propre dossier, il n’a donc pas été installé : procurez-le-vous auprès d’une source de confiance.",
    "unsafeSourceFolder": "Ce dossier se trouve dans le dossier de données du jeu : choisissez plutôt le fichier ou le dossier téléchargé.",
    "tooLarge": "Le fichier est trop volumineux ou contient trop de fichiers pour être installé en toute sécurité.",
    "duplicate": "Le même pack figure deux fois dans cette installation : une seule copie a été installée.",
    "javaShader": "Il s’agit d’un pack de shaders pour Minecraft Java Edition : Bedrock Edition ne peut pas l’utiliser."
  },
  "javaResourcePack": "Il semble s’agir d’un pack de ressources pour Minecraft Java Edition. Bedrock Edition ne peut pas installer de packs de ressources Java.",
  "report": {
    "button": "Signaler le problème",
    "tooltip": "Envoyer le manifeste de cet add-on et l’erreur au développeur pour qu’elle soit corrigée. Aucun chemin de fichier ni donnée personnelle n’est inclus.",
    "sending": "Envoi…",
    "sentShort": "Signalé",
    "sent": "Merci ! Votre signalement a été envoyé.",
    "failed": "Impossible d’envoyer le signalement."
  },
  "section": {
    "installedItems": "Éléments installés",
    "repairsApplied": "Réparations effectuées",
    "needsAttention": "À vérifier"
  },
  "repairs": {
    "extractedPacks_one": "{{count}} pack extrait de ce fichier",
    "extractedPacks_many": "{{count}} packs extraits de ce fichier",
    "extractedPacks_other": "{{count}} packs extraits de ce fichier"
  },
  "icon": {
    "missing": "Ce pack n’a pas d’icône",
    "suggest": "Nous en avons créé une pour vous. Ajoutez-la pour l’utiliser dans Minecraft.",
    "regenerate": "Régénérer",
    "save": "Ajouter l’icône",
    "saving": "Ajout...",
    "saved": "Icône ajoutée au pack.",
    "saveFailed": "Impossible d’ajouter l’icône : {{error}}"
  },
  "downgrade": {
    "kept": "La version plus récente {{installed}} déjà installée a été conservée ; la version {{incoming}} n’a pas été installée.",
    "keptUnknown": "La version plus récente déjà installée a été conservée ; l’ancienne n’a pas été installée.",
    "title": "Installer des versions plus anciennes ?",
    "body": "Un ou plusieurs fichiers sélectionnés sont plus anciens que ce qui est déjà installé.",
    "confirm": "Installer quand même les versions plus anciennes ?",
    "button": "Installer les anciennes versions",
    "cancelled": "Installation des anciennes versions d’add-ons annulée."
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "Découvre et télécharge les créations de la communauté",
  "searchPlaceholder": "Rechercher des projets...",
  "sortLabel": "Trier les projets",
  "categoryLabel": "Catégories de projets",
  "sort": {
    "updated": "Mis à jour récemment",
    "newest": "Plus récents",
    "popular": "Plus populaires",
    "random": "Aléatoire"
  },
  "filters": {
    "all": "Tous les projets",
    "addon": "Extension",
    "texture": "Pack de textures",
    "world": "Monde / Modèle",
    "script": "Script / Utilitaire",
    "skin": "Pack de skins"
  },
  "category": {
    "addon": "Extension",
    "texture": "Pack de textures",
    "world": "Monde/Carte",
    "script": "Script",
    "skin": "Skin"
  },
  "by": "par",
  "connectionError": "Impossible de se connecter à la boutique en ligne.",
  "connectionErrorDesc": "Le service de la boutique est injoignable. Vérifie ta connexion réseau et réessaie.",
  "noProjects": "Aucun projet trouvé",
  "noProjectsHint": "Essaie de modifier tes filtres ou ta recherche.",
  "showingRange": "Projets {{first}}–{{last}} sur {{total}}",
  "backToBrowse": "Retour à la liste",
  "getPack": "Obtenir le pack",
  "tabs": {
    "description": "Description du projet",
    "gallery": "Galerie et médias"
  },
  "noScreenshots": "Aucune capture disponible",
  "previousScreenshot": "Capture précédente",
  "nextScreenshot": "Capture suivante",
  "projectInfo": "Infos du projet",
  "version": "Version du projet",
  "updated": "Mis à jour",
  "installs": "Installations",
  "status": "État",
  "verified": "Vérifié",
  "getContent": "Obtenir le contenu",
  "downloadCurseforge": "Télécharger sur CurseForge",
  "downloadMcpedl": "Télécharger sur MCPEDL",
  "wiki": "Wiki / Documentation",
  "sourceCode": "Code source",
  "loading": "Chargement des projets...",
  "loadingDetails": "Chargement des détails du projet...",
  "noDownloadLink": "Ce projet n'a pas de page CurseForge depuis laquelle télécharger.",
  "noProjectsYet": "Le marketplace n'a encore aucun projet à afficher."
} satisfies TranslationTree;

export const auth = {
  "createAccount": "Créez votre compte",
  "welcomeBack": "Bon retour",
  "signupSubtitle": "Rejoignez Tessaline pour synchroniser votre profil et vos paramètres.",
  "signinSubtitle": "Connectez-vous pour accéder à votre profil et à vos paramètres enregistrés.",
  "createAccountTab": "Créer un compte",
  "signInTab": "Se connecter",
  "signUpWithGoogle": "S'inscrire avec Google",
  "signUpWithXbox": "S'inscrire avec Xbox",
  "signInWithGoogle": "Se connecter avec Google",
  "signInWithXbox": "Se connecter avec Xbox",
  "googleSignInBrowserOpened": "Une fenêtre de navigateur s'est ouverte pour la connexion Google. Terminez la connexion là-bas, puis revenez ici.",
  "googleSignInFailed": "Impossible de lancer la connexion Google.",
  "xboxSignInBrowserOpened": "Une fenêtre de navigateur s'est ouverte pour la connexion Xbox. Terminez la connexion là-bas, puis revenez ici.",
  "xboxSignInFailed": "Impossible de lancer la connexion Xbox.",
  "or": "ou",
  "passwordHint": "Au moins 8 caractères, dont une lettre et un chiffre.",
  "usernameHint": "3 à 24 caractères : lettres, chiffres, _, -",
  "checkingUsername": "Vérification de la disponibilité du nom d'utilisateur...",
  "checkingError": "Erreur lors de la vérification du nom d'utilisateur. Veuillez réessayer.",
  "usernameAvailable": "Le nom d'utilisateur est disponible.",
  "usernameTaken": "Ce nom d'utilisateur est déjà pris.",
  "accountCreated": "Compte créé",
  "verificationSent": "Nous avons envoyé un e-mail de vérification à {{email}}. Vous pouvez vérifier votre compte en saisissant le code à 6 chiffres ci-dessous ou en cliquant sur le lien de l'e-mail.",
  "verificationOptions": "Choisissez l'une des options ci-dessous pour vérifier votre compte.",
  "verificationCodeLabel": "Code de vérification à 6 chiffres",
  "verificationCodeHint": "Saisissez le code reçu dans l'e-mail de vérification.",
  "invalidVerificationCode": "Le code de vérification doit comporter exactement 6 chiffres.",
  "noPendingVerification": "Aucun e-mail de vérification en attente. Veuillez recréer votre compte.",
  "enterVerificationCode": "Saisissez le code de vérification à 6 chiffres reçu par e-mail.",
  "preferEmailLink": "Vous préférez le lien de l'e-mail ? Cliquez dessus dans votre boîte de réception, puis continuez ici.",
  "checkEmailTitle": "Consultez vos e-mails",
  "checkEmailLinkSent": "Nous avons envoyé un lien de vérification à {{email}}. Ouvrez-le, puis revenez ici pour terminer la connexion.",
  "checkEmailLinkSentNoAddress": "Nous avons envoyé un lien de vérification à votre adresse e-mail. Ouvrez-le, puis revenez ici pour terminer la connexion.",
  "checkEmailAutoHint": "Tessaline vérifie à nouveau quand vous revenez dans cette fenêtre. Vous ne trouvez pas l'e-mail ? Regardez dans vos courriers indésirables.",
  "forgotPassword": "Mot de passe oublié ?",
  "forgotDesc": "Saisissez votre e-mail et nous vous enverrons un lien pour réinitialiser votre mot de passe.",
  "resetLinkSent": "Si un compte utilise {{email}}, nous lui avons envoyé un lien pour choisir un nouveau mot de passe. Ouvrez-le, définissez votre nouveau mot de passe, puis connectez-vous ici.",
  "forgotCodeDesc": "Un code de vérification a été envoyé à votre adresse e-mail. Saisissez-le ci-dessous avec votre nouveau mot de passe.",
  "usernameEditHint": "Cliquez sur Modifier pour changer votre nom d'utilisateur.",
  "usernameUnchanged": "Le nom d'utilisateur n'a pas été modifié.",
  "passwordMustBeDifferent": "Le nouveau mot de passe doit être différent du mot de passe actuel.",
  "checkInbox": "Consultez votre boîte de réception pour le code de réauthentification.",
  "verifyEmailBanner": "Veuillez vérifier votre adresse e-mail pour débloquer toutes les fonctionnalités.",
  "googleConnectedAs": "Connecté en tant que {{email}}",
  "googleConnected": "Compte Google connecté",
  "googleNotConnected": "Non connecté",
  "connectGoogle": "Connecter Google",
  "googleConnectBrowserOpened": "Une fenêtre de navigateur s'est ouverte pour connecter Google. Terminez l'opération là-bas, puis revenez ici.",
  "googleConnectFailed": "Impossible de lancer l'association du compte Google.",
  "xboxConnectedAs": "Connecté en tant que {{email}}",
  "xboxConnected": "Compte Xbox connecté",
  "xboxNotConnected": "Non connecté",
  "connectXbox": "Connecter Xbox",
  "xboxConnectBrowserOpened": "Une fenêtre de navigateur s'est ouverte pour connecter Xbox. Terminez l'opération là-bas, puis revenez ici.",
  "xboxConnectFailed": "Impossible de lancer l'association du compte Xbox."
} satisfies TranslationTree;

export const avatar = {
  "formatHint": "PNG, JPG, JPEG, WEBP · 2 Mo max. · recadré et redimensionné en 512×512",
  "uploadCustom": "Envoyer un avatar personnalisé",
  "customAvatarAlt": "Avatar personnalisé",
  "custom": "Personnalisé",
  "avatarAlt": "Photo de profil"
} satisfies TranslationTree;

export const section = {
  "profile": "Profil",
  "security": "Sécurité",
  "avatar": "Photo de profil",
  "avatarDesc": "Utilisez un avatar intégré ou envoyez votre propre image de profil",
  "identity": "Identité",
  "privacy": "Confidentialité",
  "changePassword": "Changer le mot de passe",
  "changePasswordDesc": "Saisissez votre mot de passe actuel, choisissez-en un nouveau, puis confirmez avec un code reçu par e-mail",
  "accountEmail": "E-mail du compte",
  "accountEmailDesc": "L'adresse e-mail associée à ce compte",
  "googleAccount": "Compte Google",
  "googleAccountDesc": "Associez un compte Google pour vous connecter plus rapidement",
  "xboxAccount": "Compte Xbox",
  "xboxAccountDesc": "Associez un compte Xbox pour vous connecter plus rapidement"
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
