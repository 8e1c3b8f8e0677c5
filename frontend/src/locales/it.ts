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
        "keepAppOpen": "Tieni aperta l’app ancora per un momento.",
        "checkingBackup": "Controllo del backup scelto prima del ripristino.",
        "cleaningUpRestore": "Pulizia e completamento del ripristino.",
        "countOf": "{{completed}} su {{total}}",
        "lookingForChanges": "Ricerca delle modifiche da sincronizzare.",
        "puttingFilesBack": "Rimessa al loro posto dei file.",
        "restoringFiles": "Ripristino dei file: {{countText}}",
        "scanning": "Analisi degli elementi: {{countText}}",
        "sendingChanges": "Invio dei file modificati al cloud.",
        "uploadingFiles": "Caricamento dei file: {{countText}}",
        "wrappingUp": "Conclusione e salvataggio dello stato finale.",
        "writingSnapshot": "Scrittura dei dettagli della versione di backup."
      },
      "title": "Backup nel cloud",
      "description": "Esegui il backup di mondi, pacchetti e skin nel tuo spazio cloud.",
      "unavailableTitle": "Il backup nel cloud non è disponibile",
      "health": {
        "reconnect": {
          "title": "Ricollega {{provider}} per continuare i backup",
          "desc": "L'accesso al tuo account {{provider}} è scaduto o è stato rimosso. I backup esistenti sono al sicuro. Ricollegalo una volta e tutti i tuoi dispositivi connessi potranno usarlo di nuovo."
        },
        "off": {
          "title": "Il backup nel cloud è disattivato",
          "desc": "Non viene salvato nulla di nuovo. I backup esistenti restano in {{provider}}."
        },
        "quota": {
          "title": "Lo spazio di {{provider}} è pieno",
          "desc": "L'ultimo backup non è stato salvato. Libera spazio in {{provider}}, salva meno cose o conserva meno punti di backup, poi riprova."
        },
        "restoreAvailable": {
          "title": "Trovati backup che non sono su questo PC",
          "desc": "Il tuo {{provider}} contiene mondi o pacchetti che qui mancano. Ripristinali per recuperarli."
        },
        "failing": {
          "title": "L'ultimo backup non è terminato",
          "desc": "Motivo: {{error}}",
          "retry": "Riproveremo {{when}}."
        },
        "firstBackup": {
          "title": "Pronto per il primo backup",
          "desc": "Controlla qui sotto cosa salvare, poi avvia il primo backup. Il primo può richiedere tempo se hai mondi grandi."
        },
        "stale": {
          "title": "Il tuo ultimo backup risale a {{time}}",
          "desc": "Da un po' non viene salvato nulla. Tieni l'app aperta all'ora del backup o esegui il backup ora."
        },
        "protected": {
          "title": "I tuoi contenuti sono salvati",
          "desc": "Ultimo backup {{time}}, salvato in {{provider}}.",
          "descNoDate": "Salvato in {{provider}}."
        },
        "catchUpNote": "Se l'app è chiusa a quell'ora, il backup parte al prossimo avvio.",
        "factItems": "Elementi nel backup",
        "factLast": "Ultimo backup",
        "factNext": "Prossimo backup",
        "factPoints": "Punti di backup",
        "minecraftBlocksBackup": "Chiudi Minecraft per eseguire il backup. Farlo con il gioco aperto potrebbe salvare un mondo scritto a metà.",
        "minecraftOpen": "Minecraft è aperto. I backup attendono che tu lo chiuda.",
        "never": "Mai",
        "nextManual": "Solo quando scegli Esegui backup ora",
        "nextStartup": "All'avvio dell'app",
        "retryAt": "Nuovo tentativo {{when}}",
        "startFirstBackup": "Avvia il primo backup",
        "turnOn": "Attiva il backup nel cloud",
        "whenOn": "{{day}} alle {{time}}",
        "whenToday": "oggi alle {{time}}",
        "whenTomorrow": "domani alle {{time}}"
      },
      "backupNow": "Esegui backup ora",
      "backupVersions": "Punti di backup salvati",
      "connected": "{{provider}} collegato.",
      "connectedWithEmail": "{{provider}} collegato ({{email}}).",
      "connection": "Connessione",
      "dismiss": "Ignora",
      "enableByos": "Attiva il backup nel cloud",
      "saved": "Salvato",
      "storageCalculating": "Spazio di backup usato da questa app: calcolo in corso...",
      "storageProvider": "Fornitore di archiviazione",
      "storageUnavailable": "Spazio di backup usato da questa app: non disponibile.",
      "storageUsed": "Spazio di backup usato da questa app: {{bytes}}{{updating}}",
      "switchProviderDesc": "I backup vanno a un solo fornitore alla volta. Cambiarlo vale per tutti i tuoi dispositivi connessi.",
      "turnOffDesc": "Se disattivato, non viene salvato nulla di nuovo. I backup esistenti restano.",
      "whatToBackup": "Cosa salvare",
      "whatToBackupDesc": "Scegli quali tipi di contenuto e quali elementi finiscono nei tuoi backup.",
      "scopeKeepNote": "Togliere la spunta a un tipo ne ferma i nuovi backup. Le copie già salvate restano finché non scadono.",
      "retentionOptions": {
        "5": "5 punti di backup (spazio cloud minimo)",
        "10": "10 punti di backup (consigliato)",
        "15": "15 punti di backup (cronologia massima)"
      },
      "retentionOptionsCustom_one": "{{count}} punto di backup",
      "retentionOptionsCustom_many": "{{count}} di punti di backup",
      "retentionOptionsCustom_other": "{{count}} punti di backup",
      "retentionSpan": {
        "days_one": "Con backup giornalieri puoi tornare indietro di almeno {{count}} giorno. I giorni senza modifiche non usano punti di backup.",
        "days_many": "Con backup giornalieri puoi tornare indietro di almeno {{count}} di giorni. I giorni senza modifiche non usano punti di backup.",
        "days_other": "Con backup giornalieri puoi tornare indietro di almeno {{count}} giorni. I giorni senza modifiche non usano punti di backup.",
        "weeks_one": "Con backup settimanali puoi tornare indietro di almeno {{count}} settimana. Le settimane senza modifiche non usano punti di backup.",
        "weeks_many": "Con backup settimanali puoi tornare indietro di almeno {{count}} di settimane. Le settimane senza modifiche non usano punti di backup.",
        "weeks_other": "Con backup settimanali puoi tornare indietro di almeno {{count}} settimane. Le settimane senza modifiche non usano punti di backup.",
        "untimed": "Ogni backup che trova modifiche usa un punto di backup. Raggiunto il limite, il più vecchio viene rimosso."
      },
      "account": {
        "resolving": "Caricamento della connessione del tuo account…",
        "unavailable": "Il servizio di connessione non è disponibile. I tuoi backup sono al sicuro; riproveremo.",
        "migration_conflict": "Questo dispositivo ha una connessione cloud diversa. Scegli quale usare.",
        "legacy_owner_required": "Conferma che la connessione salvata su questo dispositivo appartiene al tuo account.",
        "disconnect_pending": "La disconnessione è in attesa e verrà ritentata quando sarai online.",
        "description": "La connessione al tuo spazio di archiviazione è salvata nel tuo account, così tutti i tuoi dispositivi connessi possono usarla.",
        "reconnect": "Ricollega {{provider}}",
        "replace": "Sostituisci la connessione dell'account",
        "replaceConfirm": "Sostituire la connessione su tutti i dispositivi con quella di questo dispositivo? I backup esistenti verranno mantenuti.",
        "retryDisconnect": "Riprova la disconnessione",
        "saved": "La tua connessione è salvata in modo sicuro nel tuo account.",
        "useAccount": "Usa la connessione dell'account",
        "associate": "Salva in questo account"
      },
      "setup": {
        "title": "Salva i tuoi mondi e pacchetti",
        "desc": "Tessaline salva copie dei tuoi mondi, pacchetti e skin nel tuo Google Drive o Dropbox. I file restano nel tuo spazio e puoi ripristinarli su questo PC o su un altro.",
        "step1": "Collega il tuo spazio di archiviazione",
        "step2": "Scegli cosa salvare",
        "step3": "Esegui il primo backup",
        "connectHint": "Collega e accedi"
      },
      "itemScope": {
        "modeLabel": "Elementi da salvare",
        "everything": "Tutti gli elementi dei tipi spuntati",
        "everythingDesc": "I nuovi elementi di questi tipi vengono salvati automaticamente. Puoi comunque escludere elementi specifici.",
        "chosen": "Salva solo gli elementi che scelgo",
        "chosenDesc": "Solo gli elementi che scegli. I nuovi elementi non vengono salvati finché non li aggiungi.",
        "skippedTitle": "Elementi esclusi",
        "skippedCount": "Esclusi: {{count}}",
        "skippedNone": "Nessun elemento escluso.",
        "includedCount": "Attivati singolarmente: {{count}}",
        "chooseSkipped": "Scegli gli elementi da escludere",
        "chosenTitle": "Elementi scelti",
        "chosenCount": "Scelti: {{count}}",
        "chosenNone": "Non hai ancora scelto nulla, quindi non verrà salvato nulla.",
        "chooseItems": "Scegli gli elementi",
        "typesLabel": "Tipi da salvare",
        "typesLockedNote": "I tipi valgono quando si salvano tutti gli elementi. Con gli elementi scelti viene salvato solo ciò che selezioni.",
        "localNote": "Gli elementi che scegli o escludi sono salvati solo su questo PC.",
        "saveFailed": "Impossibile salvare l'impostazione.",
        "picker": {
          "titleSkip": "Scegli gli elementi da escludere",
          "titleChoose": "Scegli gli elementi da salvare",
          "descSkip": "Spunta ciò che non vuoi nei backup. Tutto il resto viene salvato, compresi gli elementi aggiunti in seguito.",
          "descChoose": "Vengono salvati solo gli elementi spuntati. Quelli aggiunti in seguito non vengono salvati finché non li spunti qui.",
          "dev": "Sviluppo",
          "empty": "Su questo PC non sono stati trovati mondi, pacchetti o skin.",
          "keepNote": "Le copie già salvate degli elementi esclusi restano finché non escono dai punti di backup salvati.",
          "loadFailed": "Impossibile elencare gli elementi di questo PC: {{error}}",
          "loading": "Ricerca di mondi, pacchetti e skin…",
          "needOne": "Spunta almeno un elemento.",
          "noMatches": "Nessun elemento corrisponde alla ricerca.",
          "search": "Cerca per nome",
          "skipNone": "Nessuna esclusione. Tutti i {{total}} elementi vengono salvati.",
          "skipSummary": "Esclusi {{count}} su {{total}}",
          "skippedTag": "Escluso",
          "summary": "Verranno salvati: {{count}} su {{total}}",
          "filter": {
            "all": "Tutti",
            "worlds": "Mondi",
            "addons": "Componenti",
            "resource": "Risorse",
            "behavior": "Comportamento",
            "skins": "Aspetti"
          }
        }
      },
      "progress": {
        "backupInProgress": "Backup in corso",
        "checkingFiles": "Controllo dei file",
        "finishingBackup": "Completamento del backup",
        "finishingRestore": "Completamento del ripristino",
        "preparingRestore": "Preparazione del ripristino",
        "restoreInProgress": "Ripristino in corso",
        "restoring": "Ripristino dei file",
        "saving": "Salvataggio del backup",
        "uploading": "Caricamento dei file modificati",
        "workingOnBackup": "Lavoro sul backup in corso"
      },
      "schedule": {
        "title": "Pianificazione e cronologia",
        "desc": "Quando vengono eseguiti i backup e quanti punti di backup vengono conservati.",
        "label": "Pianificazione",
        "manualOnly": "Solo manuale",
        "daily": "Giornaliera",
        "weekly": "Settimanale",
        "startupOnly": "Solo all'avvio",
        "dailyBackupTime": "Ora del backup giornaliero",
        "weeklyBackupDay": "Giorno del backup settimanale",
        "weeklyBackupTime": "Ora del backup settimanale"
      },
      "scope": {
        "worlds": "Mondi",
        "resourcePacks": "Pacchetti di risorse",
        "behaviorPacks": "Pacchetti di comportamento",
        "skins": "Aspetti",
        "includeDevPacks": "Includi i pacchetti di sviluppo"
      },
      "recovery": {
        "title": "Centro di ripristino",
        "restoreFromBackup": "Ripristina da backup",
        "refreshList": "Aggiorna elenco",
        "restoreEverything": "Ripristina tutto",
        "restoreEverythingDesc": "Recupera ogni elemento salvato che manca o non è aggiornato su questo PC",
        "restoreSelected_one": "Ripristina selezionati ({{count}})",
        "restoreSelected_many": "Ripristina selezionati ({{count}})",
        "restoreSelected_other": "Ripristina selezionati ({{count}})",
        "searchPlaceholder": "Cerca per nome...",
        "clearSearch": "Cancella ricerca",
        "filterAll": "Tutti i contenuti",
        "filterWorlds": "Mondi",
        "filterResourcePacks": "Pacchetti risorse",
        "filterBehaviorPacks": "Pacchetti comportamento",
        "filterSkins": "Aspetti",
        "sortLabel": "Ordina per",
        "sortRecent": "Salvati di recente",
        "sortName": "Nome (A-Z)",
        "sortVersions": "Numero di versioni",
        "savedItems": "Elementi salvati",
        "selectAllShown": "Seleziona tutti gli elementi mostrati",
        "selectedCount_one": "{{count}} selezionato",
        "selectedCount_many": "{{count}} selezionati",
        "selectedCount_other": "{{count}} selezionati",
        "itemCount_one": "Elementi: {{count}}",
        "itemCount_many": "Elementi: {{count}}",
        "itemCount_other": "Elementi: {{count}}",
        "selectItem": "Seleziona {{name}}",
        "versionCount_one": "{{count}} versione",
        "versionCount_many": "{{count}} versioni",
        "versionCount_other": "{{count}} versioni",
        "lastBackup": "Ultimo backup: {{date}}",
        "versionTimeline": "Versioni di backup",
        "latestVersion": "Più recente",
        "changedFilesCount_one": "File modificati: {{count}}",
        "changedFilesCount_many": "File modificati: {{count}}",
        "changedFilesCount_other": "File modificati: {{count}}",
        "restoreToMinecraft": "Ripristina in Minecraft",
        "inProgress": "Ripristino in corso",
        "preparing": "Preparazione del ripristino",
        "noItemSelected": "Seleziona un elemento dall'elenco per vederne la cronologia delle versioni e le opzioni di ripristino.",
        "noMatchingItems": "Nessun elemento corrisponde al filtro o alla ricerca.",
        "noSavedItems": "Non ci sono ancora versioni di backup. Esegui prima un backup, poi torna qui per sfogliare gli elementi salvati o ripristinarli in seguito.",
        "noSavedItemsYet": "Ancora nessun elemento salvato",
        "itemTypeWorld": "Mondo",
        "itemTypeResource": "Pacchetto risorse",
        "itemTypeBehavior": "Pacchetto comportamento",
        "itemTypeSkin": "Aspetto",
        "itemFallback": "Elemento",
        "statusModifiedLocally": "Modificato in locale",
        "statusNotOnDevice": "Attualmente non installato",
        "statusNewerInCloud": "Versione più recente nel cloud",
        "statusInSync": "Tutto è sincronizzato",
        "descModifiedLocallyWorld": "Il tuo mondo su questo PC è diverso da questo backup. Prima di qualsiasi modifica sceglierai se ripristinarlo come copia separata o sostituirlo.",
        "descModifiedLocallyItem": "La copia su questo PC è diversa da questo backup. Prima di qualsiasi modifica sceglierai se mantenerla o sostituirla.",
        "descNotOnDevice": "Questo elemento è salvato nel backup ma manca in Minecraft. Ripristinalo per installarlo.",
        "descNewerInCloud": "Questa versione di backup contiene modifiche non applicate in locale. Ripristinala per aggiornare.",
        "descInSync": "I tuoi file locali corrispondono a questa istantanea di backup. Non serve alcun ripristino.",
        "everythingInSync": "Tutto è sincronizzato",
        "exportAsWorld": "Esporta come .mcworld",
        "exportAsPack": "Esporta come .mcpack",
        "exportSuccess": "{{name}} esportato correttamente",
        "exportFailed": "Esportazione non riuscita: {{error}}",
        "missingContentBanner": "Alcuni elementi salvati non sono su questo PC. Ripristina tutto per recuperarli, oppure scegli gli elementi qui sotto.",
        "minecraftBlocksRestore": "Chiudi Minecraft per ripristinare. Ripristinare con il gioco aperto potrebbe danneggiare i tuoi mondi.",
        "started": "Ripristino avviato",
        "done": "Ripristino completato.",
        "copyNote": "I mondi ripristinati come copie compaiono nell'elenco dei mondi con «(Restored» e la data dopo il nome.",
        "partial": "Ripristino terminato, ma alcuni file non sono stati ripristinati. Riprova, oppure ripristina quegli elementi uno alla volta.",
        "selectVersion": "Seleziona una versione di backup prima di ripristinare.",
        "selectItemFirst": "Seleziona almeno un elemento da ripristinare.",
        "chooseVersion": "Scegli la versione di backup",
        "loadFailed": "Impossibile caricare le versioni di backup: {{error}}",
        "confirm": {
          "recoverAllTitle": "Ripristina tutti gli elementi",
          "restoreSelectedTitle_one": "Ripristina elementi selezionati ({{count}})",
          "restoreSelectedTitle_many": "Ripristina elementi selezionati ({{count}})",
          "restoreSelectedTitle_other": "Ripristina elementi selezionati ({{count}})",
          "restoringFrom": "Ripristino di tutti gli elementi da:",
          "snapshotLabel": "Punto di backup",
          "changedFiles_one": "{{count}} file modificato",
          "changedFiles_many": "{{count}} file modificati",
          "changedFiles_other": "{{count}} file modificati",
          "restoreFromSummary": "Controlla cosa cambierà su questo PC prima di ripristinare.",
          "statInSync": "Sincronizzati",
          "statToRestore": "Da ripristinare",
          "statConflicts": "Conflitti",
          "noConflicts": "Verranno ripristinati {{missing}} elementi mancanti e aggiornati {{pending}} elementi dal backup. Gli elementi già aggiornati non verranno modificati.",
          "hasConflicts_one": "{{count}} elemento ha modifiche locali diverse dal backup.",
          "hasConflicts_many": "{{count}} elementi hanno modifiche locali diverse dal backup.",
          "hasConflicts_other": "{{count}} elementi hanno modifiche locali diverse dal backup.",
          "policyTitle": "Regola di risoluzione dei conflitti",
          "policySafe": "Modalità sicura (consigliata)",
          "policySafeDesc": "Ripristina i mondi in conflitto come nuove copie e mantieni pacchetti/aspetti locali. Nessun lavoro locale esistente verrà sovrascritto.",
          "policySkip": "Salta gli elementi in conflitto",
          "policySkipDesc": "Ripristina solo gli elementi mancanti. Lascia intatti tutti i mondi, pacchetti e aspetti modificati in locale.",
          "policyCustom": "Esamina ogni elemento",
          "policyCustomDesc": "Apri la risoluzione dei conflitti elemento per elemento per decidere come gestire ciascuno.",
          "policyOverwrite": "Sovrascrivi tutte le modifiche locali",
          "policyOverwriteDesc": "Sostituisci tutti i file locali con le versioni di backup. Attenzione: le modifiche locali non salvate andranno perse.",
          "proceed": "Procedi con il ripristino",
          "selectedNotInSnapshot_one": "{{count}} elemento selezionato non è in questo punto di backup e non verrà ripristinato. Scegli un altro punto di backup qui sopra, oppure ripristinalo dalla sua cronologia delle versioni.",
          "selectedNotInSnapshot_many": "{{count}} elementi selezionati non sono in questo punto di backup e non verranno ripristinati. Scegli un altro punto di backup qui sopra, oppure ripristinali dalla loro cronologia delle versioni.",
          "selectedNotInSnapshot_other": "{{count}} elementi selezionati non sono in questo punto di backup e non verranno ripristinati. Scegli un altro punto di backup qui sopra, oppure ripristinali dalla loro cronologia delle versioni."
        },
        "conflicts": {
          "title": "Risolvi i conflitti di ripristino",
          "desc": "Scegli come risolvere i conflitti prima di ripristinare.",
          "filesCount_one": "{{count}} file in conflitto rilevato",
          "filesCount_many": "{{count}} file in conflitto rilevati",
          "filesCount_other": "{{count}} file in conflitto rilevati",
          "restoreAsCopy": "Ripristina come nuova copia (scelta sicura)",
          "restoreAsCopyDesc": "Ripristina una copia separata del mondo, così il tuo mondo locale attuale resta al sicuro e intatto.",
          "overwriteLocal": "Sovrascrivi il mondo locale",
          "overwriteLocalDesc": "Sostituisce completamente il mondo locale con la versione di backup.",
          "overwriteLocalPack": "Sovrascrivi il pacchetto locale",
          "overwriteLocalPackDesc": "Sostituisce completamente i file del pacchetto locale con la versione di backup.",
          "overwriteLocalSkin": "Sovrascrivi l'aspetto locale",
          "overwriteLocalSkinDesc": "Sostituisce completamente l'aspetto locale con la versione di backup.",
          "skip": "Salta",
          "skipDesc": "Mantieni il mondo locale attuale e non ripristinarlo.",
          "skipPack": "Salta pacchetto",
          "skipPackDesc": "Mantieni il pacchetto locale attuale e non ripristinarlo.",
          "skipSkin": "Salta aspetto",
          "skipSkinDesc": "Mantieni l'aspetto locale attuale e non ripristinarlo.",
          "apply": "Applica e ripristina"
        }
      },
      "toggle": {
        "title": "Includi nel backup cloud",
        "hint": "Scegli se il backup cloud include questo elemento. Ha la precedenza sulle impostazioni per tipo.",
        "never": "Non ancora salvato",
        "backedUp": "Salvato {{when}}",
        "outdated": "Modifiche non salvate · ultimo backup {{when}}",
        "versionHistory": "Cronologia versioni",
        "versionHistoryHint": "Vedi e ripristina versioni salvate precedenti",
        "saveFailed": "Non è stato possibile salvare l'impostazione."
      }
    },
    "accountTitle": "Account",
    "accountDesc": "Il tuo account mantiene profili e impostazioni allineati su tutti i tuoi dispositivi.",
    "accountUnavailableTitle": "Gli account non sono disponibili",
    "signedInAs": "Accesso eseguito come {{name}}",
    "notSignedIn": "Accesso non eseguito",
    "manageAccount": "Gestisci account",
    "syncMetadataTitle": "Sincronizzazione cloud (solo metadati)",
    "syncUnavailableTitle": "La sincronizzazione cloud non è disponibile",
    "sync": "Sincronizzazione cloud",
    "syncDesc": "Sincronizza automaticamente i profili dei componenti aggiuntivi e i metadati dei pacchetti con il tuo account cloud e scarica i dati più recenti all'avvio dell'app.",
    "signInToEnable": "Accedi per attivare questa funzione.",
    "statusOnline": "Stato cloud: online",
    "statusDisabled": "Stato cloud: disattivato",
    "uploading_one": "Caricamento di {{count}} modifica in sospeso",
    "uploading_other": "Caricamento di {{count}} modifiche in sospeso",
    "lastSynced": "Ultima sincronizzazione: {{date}}",
    "syncProfiles": "Sincronizza profili dei componenti aggiuntivi",
    "syncProfilesDesc": "Salva e sincronizza i tuoi profili dei componenti aggiuntivi nel cloud.",
    "syncPacks": "Sincronizza pacchetti",
    "syncPacksDesc": "Salva e sincronizza i metadati dei pacchetti nel cloud (componenti aggiuntivi, pacchetti di risorse e di comportamento).",
    "syncFrequency": "Frequenza di sincronizzazione",
    "syncFrequencyDesc": "Scegli quando l'app sincronizza i tuoi dati con il cloud. Tutti gli intervalli sincronizzano anche all'avvio.",
    "syncTrigger": {
      "onEachEdit": "A ogni modifica",
      "onStartupOnly": "Solo all'avvio",
      "every15m": "Ogni 15 minuti",
      "every30m": "Ogni 30 minuti",
      "every1h": "Ogni ora",
      "every2h": "Ogni 2 ore"
    },
    "gate": {
      "title": "Accedi per usare il cloud",
      "description": "Accedi al tuo account Tessaline per sincronizzare profili e metadati dei pacchetti tra dispositivi e per configurare i backup nel cloud.",
      "signInButton": "Accedi"
    },
    "uploading_many": "Caricamento di {{count}} modifiche in sospeso"
  },
  "language": {
    "fallbackMessage": "File di traduzione non trovato, viene usato l’inglese",
    "failedChange": "Impossibile cambiare lingua",
    "title": "Lingua",
    "description": "La lingua dell'interfaccia. I testi di pacchetti e mondi mantengono la loro lingua.",
    "systemOption": "Lingua di sistema",
    "note": "I messaggi provenienti dai file del gioco vengono mostrati così come sono."
  },
  "title": "Impostazioni",
  "subtitle": "Configura Tessaline come preferisci",
  "notAvailableInBuild": "Questa parte dell'applicazione non è ancora disponibile in questa versione.",
  "tabs": {
    "appearance": "Aspetto",
    "installation": "Installazione",
    "skinEditor": "Editor di skin",
    "updates": "Aggiornamenti",
    "cloud": "Cloud",
    "directories": "Cartelle",
    "language": "Lingua",
    "about": "Informazioni"
  },
  "appearance": {
    "title": "Aspetto",
    "description": "Scegli l'aspetto dell'interfaccia. Le modifiche si applicano subito.",
    "interfaceStyle": "Stile dell'interfaccia",
    "interfaceStyleDesc": "L'aspetto generale dell'applicazione.",
    "workshop": "Officina",
    "classic": "Classico",
    "bedrock": "Bedrock",
    "accentColor": "Colore di risalto",
    "accentColorDesc": "Usato per evidenziazioni, pulsanti e selezioni nello stile attuale.",
    "accentOptions": {
      "green": "Verde",
      "brown": "Marrone",
      "blue": "Blu",
      "red": "Rosso",
      "violet": "Viola"
    },
    "colorMode": "Modalità colore",
    "colorModeDesc": "Segui il sistema oppure usa sempre colori scuri o chiari.",
    "colorModeOptions": {
      "system": "Sistema",
      "dark": "Scuro",
      "light": "Chiaro"
    },
    "interfaceSize": "Dimensione dell'interfaccia",
    "interfaceSizeDesc": "Rende testo e controlli più piccoli o più grandi.",
    "interfaceSizeNames": {
      "compact": "Compatta",
      "default": "Predefinita",
      "comfortable": "Comoda"
    },
    "interfaceSizeReset": "Ripristina",
    "interfaceSizeError": "Impossibile cambiare la dimensione dell'interfaccia.",
    "emberCompanion": "Ember la gatta",
    "emberCompanionDesc": "Una gattina che vive nel tema Bedrock. Esplora l'app, fa pisolini, gioca e reagisce a ciò che fai. Accarezzala, toccale il naso o prendila in braccio.",
    "holidayDecorations": "Decorazioni festive",
    "holidayDecorationsDesc": "Neve sulla barra del titolo e sul pulsante del Marketplace per le feste invernali, più un cappello festivo per Ember. Visibili dal 1° dicembre al 6 gennaio."
  },
  "installation": {
    "title": "Installazione",
    "description": "Cosa succede quando installi pacchetti, componenti aggiuntivi e mondi.",
    "moveSourceToTrash": {
      "label": "Sposta i file installati nel Cestino",
      "description": "Dopo un'installazione riuscita, i file di origine vengono spostati nel Cestino."
    },
    "downgradeBehavior": "Versioni precedenti",
    "downgradeBehaviorDesc": "Cosa fare quando un'installazione sostituirebbe un pacchetto con una sua versione più vecchia.",
    "downgradeBehaviorOptions": {
      "ask": "Chiedi ogni volta",
      "allow": "Consenti sempre"
    },
    "historyRetention": "Registro installazioni",
    "historyRetentionDesc": "Quante installazioni conserva il registro della pagina Installa.",
    "historyRetentionOptions": {
      "10": "10 voci",
      "25": "25 voci",
      "50": "50 voci",
      "100": "100 voci",
      "200": "200 voci"
    },
    "historyRetentionCustom": "{{count}} voci"
  },
  "skinEditor": {
    "title": "Editor di skin",
    "description": "Impostazioni predefinite dell'editor di skin nella pagina Skin.",
    "canvasSection": "Tela",
    "editingSection": "Modifica",
    "recentSection": "Elementi recenti",
    "defaultView": "Vista predefinita",
    "defaultViewDesc": "La vista con cui si apre l'editor.",
    "defaultViewOptions": {
      "2d": "Texture",
      "3d": "Modello"
    },
    "showGrid": "Griglia dei pixel",
    "showGridDesc": "Mostra la griglia sulla texture all'apertura dell'editor.",
    "gridColor": "Colore della griglia",
    "gridColorOptions": {
      "white": "Bianco",
      "black": "Nero"
    },
    "gridStyle": "Intensità della griglia",
    "gridStyleOptions": {
      "subtle": "Leggera",
      "normal": "Normale",
      "strong": "Marcata"
    },
    "canvasTheme": "Sfondo della tela",
    "canvasThemeDesc": "La scacchiera dietro i pixel trasparenti.",
    "canvasThemeOptions": {
      "light": "Chiaro",
      "dark": "Scuro"
    },
    "previewBackground": "Sfondo dell'anteprima",
    "previewBackgroundOptions": {
      "transparent": "Trasparente",
      "dark": "Scuro",
      "light": "Chiaro"
    },
    "historyLimit": "Cronologia annullamenti",
    "historyLimitDesc": "Quanti passaggi puoi annullare per ogni skin.",
    "historySteps": "{{count}} passaggi",
    "autosaveDelay": "Salvataggio automatico",
    "autosaveDelayDesc": "Quanto presto il lavoro viene salvato dopo una modifica.",
    "autosaveDelayOptions": {
      "fast": "Veloce",
      "normal": "Normale",
      "relaxed": "Rilassato"
    },
    "recentSkinsLimit": "Skin recenti",
    "recentSkinsLimitDesc": "Quante skin aperte di recente ricorda l'editor.",
    "recentSkinsCount": "{{count}} skin",
    "clearRecent": "Svuota elenchi recenti",
    "clearRecentDesc": "Dimentica le skin aperte o i colori usati di recente.",
    "clearRecentSkins": "Svuota skin",
    "clearRecentColors": "Svuota colori",
    "recentSkinsCleared": "Skin recenti svuotate",
    "recentColorsCleared": "Colori recenti svuotati",
    "reset": "Ripristina preferenze",
    "resetDesc": "Riporta ogni preferenza dell'editor di skin al valore predefinito.",
    "resetButton": "Ripristina predefiniti",
    "resetDone": "Preferenze dell'editor di skin ripristinate",
    "saveFailed": "Impossibile salvare l'impostazione dell'editor di skin. Riprova."
  },
  "updates": {
    "title": "Aggiornamenti",
    "description": "Come Tessaline si mantiene aggiornato.",
    "autoDownload": "Scarica gli aggiornamenti automaticamente",
    "autoDownloadDesc": "Le nuove versioni vengono scaricate in background e installate quando decidi tu.",
    "autoDownloadOpts": {
      "on": "Attivo",
      "off": "Disattivo"
    }
  },
  "directories": {
    "title": "Cartelle del gioco",
    "description": "Le cartelle di Minecraft di cui Tessaline mostra pacchetti e mondi.",
    "warning": "Modifica queste cartelle solo se Minecraft salva i suoi dati altrove. I contenuti delle cartelle non più elencate non verranno mostrati.",
    "primary": "Principale",
    "shared": "Condivisa",
    "profile": "Profilo",
    "loading": "Caricamento delle cartelle...",
    "none": "Nessuna cartella del gioco trovata.",
    "open": "Apri cartella",
    "change": "Cambia",
    "chooseFolder": "Scegli cartella",
    "remove": "Rimuovi",
    "removeNamed": "Rimuovi {{path}}",
    "addFolders": "Aggiungi cartelle",
    "resetToDefault": "Ripristina predefinite",
    "unavailableTitle": "Le cartelle del gioco non sono disponibili"
  },
  "about": {
    "title": "Informazioni",
    "version": "Versione {{version}}",
    "description": "Tessaline gestisce pacchetti, componenti aggiuntivi, mondi e skin di Minecraft: Bedrock Edition su questo computer.",
    "changelog": "Novità",
    "community": "Comunità",
    "legal": "Note legali",
    "read": "Leggi",
    "feedback": {
      "title": "Invia un parere",
      "description": "Dicci cosa funziona bene e cosa potrebbe migliorare. Ci vuole meno di un minuto.",
      "openButton": "Invia feedback",
      "formTitle": "Condividi il tuo parere",
      "formDescription": "Valuta la tua esperienza e aggiungi un commento facoltativo.",
      "ratingPrompt": "Come valuteresti Tessaline?",
      "starLabel_one": "{{count}} stella",
      "starLabel_other": "{{count}} stelle",
      "commentLabel": "Commenti aggiuntivi (facoltativo)",
      "commentPlaceholder": "Cosa ti è piaciuto, cosa no o cosa vorresti vedere...",
      "counter": "{{count}} / 1200",
      "submit": "Invia parere",
      "chooseRating": "Scegli una valutazione in stelle prima di inviare.",
      "thanks": "Grazie per il tuo parere!",
      "error": "Errore: {{error}}",
      "starLabel_many": "{{count}} stelle"
    },
    "discord": "Comunità Discord",
    "discordDesc": "Entra nel nostro server per condividere creazioni, ricevere aiuto e restare aggiornato sulle novità.",
    "joinDiscord": "Entra su Discord",
    "kofi": "Sostieni il progetto",
    "kofiDesc": "Tessaline è sviluppato nel tempo libero. Una piccola donazione aiuta a portarlo avanti.",
    "supportButton": "Dona",
    "privacyPolicy": "Informativa sulla privacy",
    "privacyPolicyDesc": "Cosa salva e invia Tessaline, e perché.",
    "terms": "Termini di servizio",
    "termsDesc": "I termini d'uso di Tessaline e dei suoi servizi online."
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Caricamento...",
  "cancel": "Annulla",
  "selectAll": "Seleziona tutto",
  "deselectAll": "Deseleziona tutto",
  "close": "Chiudi",
  "saving": "Salvataggio...",
  "enabled": "Attivata",
  "disabled": "Disattivata",
  "signIn": "Accedi",
  "refresh": "Aggiorna",
  "select": "Seleziona",
  "clear": "Cancella",
  "dismiss": "Ignora",
  "delete": "Elimina",
  "tryAgain": "Riprova",
  "peekInside": "Guarda dentro",
  "openFolder": "Apri cartella",
  "prev": "Prec.",
  "next": "Succ.",
  "showingRange": "{{first}}–{{last}} di {{total}}",
  "failedDismissCloudMetadata": "Impossibile ignorare i metadati cloud: {{error}}",
  "exportedFailed": "Esportati: {{exported}}, non riusciti: {{failed}}",
  "save": "Salva",
  "rename": "Rinomina",
  "manage": "Gestisci",
  "collapse": "Comprimi",
  "expand": "Espandi",
  "on": "Attivo",
  "off": "Disattivo",
  "yes": "Sì",
  "no": "No",
  "unknown": "Sconosciuto",
  "error": "Errore",
  "unexpectedError": "Errore imprevisto",
  "duplicate": "Duplica",
  "discard": "Annulla modifiche",
  "applying": "Applicazione...",
  "doNotApply": "Non applicare",
  "applySubset": "Applica i pacchetti installati",
  "reset": "Reimposta",
  "createAccount": "Crea account",
  "verifyAndSignIn": "Verifica il codice e vai all'accesso",
  "usedEmailLink": "Ho usato il link dell'email, vai all'accesso",
  "resendVerification": "Invia di nuovo l'email di verifica",
  "backToCreateAccount": "Torna alla creazione dell'account",
  "iveVerifiedEmail": "Ho verificato la mia email",
  "useDifferentAccount": "Usa un altro account",
  "backToSignIn": "Torna all'accesso",
  "sendResetEmail": "Invia email di reimpostazione",
  "resetPassword": "Reimposta password",
  "show": "Mostra",
  "hide": "Nascondi",
  "signOut": "Esci",
  "resendEmail": "Invia di nuovo l'email",
  "uploading": "Caricamento...",
  "saveChanges": "Salva modifiche",
  "resendCode": "Invia di nuovo il codice",
  "sendNewCode": "Invia un nuovo codice",
  "sendVerificationCode": "Invia codice di verifica",
  "verifyAndUpdate": "Verifica e aggiorna",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "Scollega"
} satisfies TranslationTree;

export const colorPicker = {
  "open": "Scegli colore",
  "area": "Saturazione e luminosità",
  "hue": "Tonalità",
  "hex": "Colore esadecimale",
  "red": "Rosso",
  "green": "Verde",
  "blue": "Blu"
} satisfies TranslationTree;

export const button = {
  "export": "Esporta",
  "delete": "Elimina",
  "dismissBoth": "Ignora entrambi",
  "removeDismiss": "Rimuovi / Ignora",
  "removeBoth": "Rimuovi entrambi",
  "removeAll": "Rimuovi tutto",
  "peekRp": "Guarda PR",
  "peekBp": "Guarda PC",
  "openRpFolder": "Cartella PR",
  "openBpFolder": "Cartella PC",
  "exportMcpack": "Esporta come .mcpack",
  "removeAddon": "Rimuovi l'add-on",
  "removeDismissAddon": "Rimuovi / Ignora l'add-on",
  "dismissFromCloud": "Ignora nel cloud",
  "createWorld": "Crea mondo",
  "creating": "Creazione...",
  "exportMcworld": "Esporta come .mcworld",
  "openFolder": "Apri cartella",
  "removeWorld": "Rimuovi mondo",
  "savePacks": "Salva pacchetti",
  "saveSettings": "Salva impostazioni",
  "newProfile": "Nuovo",
  "applyToWorld": "Applica a un mondo",
  "createProfile": "Crea profilo",
  "addPacksToProfile": "Aggiungi pacchetti",
  "editPacks": "Modifica pacchetti",
  "removeFromProfile": "Rimuovi dal profilo",
  "applyProfile": "Applica profilo",
  "addPacks_one": "Aggiungi {{count}} pacchetto",
  "addPacks_many": "Aggiungi {{count}} di pacchetti",
  "addPacks_other": "Aggiungi {{count}} pacchetti",
  "updateSelection": "Aggiorna selezione"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Chiudi notifica",
  "failedScanAddons": "Analisi dei componenti aggiuntivi non riuscita: {{error}}",
  "failedScanWorlds": "Analisi dei mondi non riuscita: {{error}}",
  "failedStartProviderSignIn": "Impossibile avviare l'accesso al fornitore.",
  "continueSignInBrowser": "Continua l'accesso a {{provider}} nel browser.",
  "couldNotStartRestoreOnboarding": "Impossibile avviare il ripristino: {{error}}",
  "byosBackupFailedTitle": "Backup nel cloud non riuscito",
  "byosBackupFailedReauth": "La connessione a {{provider}} è scaduta, quindi il backup pianificato non è partito. Ricollegati per mantenere protetti i tuoi contenuti.",
  "byosBackupFailedQuota": "Lo spazio {{provider}} è pieno, quindi il backup pianificato non è stato salvato. Libera spazio o cambia cosa includere nel backup.",
  "byosBackupFailedGeneric": "Un backup pianificato non è riuscito: {{message}} Riproveremo automaticamente. Apri Impostazioni → Cloud per i dettagli.",
  "byosBackupFailedAction": "Apri impostazioni di backup",
  "cloudSyncEnabled": "La sincronizzazione cloud è ora attiva.",
  "controlSyncSettings": "Gestisci la sincronizzazione",
  "cloudSyncReminderDesc": "Sincronizza automaticamente profili e metadati dei pacchetti tra i tuoi dispositivi.",
  "failedLoadSettings": "Impossibile caricare le impostazioni: {{error}}",
  "failedLoadPaths": "Impossibile caricare le cartelle del gioco: {{error}}",
  "failedOpenDialog": "Impossibile aprire la scelta della cartella: {{error}}",
  "settingSaveFailed": "Impossibile salvare l'impostazione: è stato ripristinato il valore precedente.",
  "settingSaveFailedWithError": "Impossibile salvare l'impostazione: {{error}}",
  "themeSwitched": "Passato a {{variant}}",
  "accentSwitched": "Colore di risalto impostato su {{accent}}",
  "languageChanged": "Lingua cambiata in {{language}}",
  "directoryUpdated": "Cartella del gioco aggiornata",
  "directoriesAdded": "Cartelle del gioco aggiunte: {{count}}",
  "directoryAlreadyListed": "Questa cartella è già nell'elenco.",
  "directoryRemoved": "Cartella del gioco rimossa",
  "pathsReset": "Cartelle del gioco ripristinate",
  "cloudSyncToggled": "Sincronizzazione cloud {{status}}",
  "cloudSyncDisabledAllOff": "Sincronizzazione cloud disattivata: tutte le categorie sono spente",
  "profileSyncToggled": "Sincronizzazione dei profili {{status}}",
  "packSyncToggled": "Sincronizzazione dei pacchetti {{status}}",
  "syncFrequencySet": "Frequenza di sincronizzazione cloud impostata su {{val}}",
  "genericError": "Qualcosa è andato storto. Riprova.",
  "removedAddon": "\"{{name}}\" rimosso",
  "failedRemoveAddon": "Impossibile rimuovere l'add-on: {{error}}",
  "dismissedFromCloud": "\"{{name}}\" ignorato nel cloud",
  "dismissedCloudAddon": "Add-on cloud \"{{name}}\" ignorato",
  "dismissedCloudMetadata_one": "{{count}} voce di metadati cloud ignorata per \"{{name}}\"",
  "dismissedCloudMetadata_many": "{{count}} voci di metadati cloud ignorate per \"{{name}}\"",
  "dismissedCloudMetadata_other": "{{count}} voci di metadati cloud ignorate per \"{{name}}\"",
  "removedLocalPack_one": "Pacchetto locale di \"{{name}}\" rimosso",
  "removedLocalPack_many": "Pacchetti locali di \"{{name}}\" rimossi",
  "removedLocalPack_other": "Pacchetti locali di \"{{name}}\" rimossi",
  "failedRemoveLocalPack_one": "Impossibile rimuovere {{count}} pacchetto locale di \"{{name}}\"",
  "failedRemoveLocalPack_many": "Impossibile rimuovere {{count}} pacchetti locali di \"{{name}}\"",
  "failedRemoveLocalPack_other": "Impossibile rimuovere {{count}} pacchetti locali di \"{{name}}\"",
  "partiallyRemoved": "\"{{name}}\" rimosso in parte",
  "exportedAddon": "\"{{name}}\" esportato",
  "failedExport": "Esportazione non riuscita: {{error}}",
  "cloudOnlyCannotExport": "Gli elementi presenti solo nel cloud non si possono esportare perché non sono installati su questo computer.",
  "exportedPacks_one": "{{count}} pacchetto esportato",
  "exportedPacks_many": "{{count}} pacchetti esportati",
  "exportedPacks_other": "{{count}} pacchetti esportati",
  "skippedCloudOnlyExport_one": "{{count}} elemento solo cloud saltato durante l'esportazione.",
  "skippedCloudOnlyExport_many": "{{count}} elementi solo cloud saltati durante l'esportazione.",
  "skippedCloudOnlyExport_other": "{{count}} elementi solo cloud saltati durante l'esportazione.",
  "bulkExportFailed": "Esportazione multipla non riuscita: {{error}}",
  "removedAddons_one": "{{count}} add-on rimosso",
  "removedAddons_many": "{{count}} add-on rimossi",
  "removedAddons_other": "{{count}} add-on rimossi",
  "failedRemoveAddons_one": "Impossibile rimuovere {{count}} add-on",
  "failedRemoveAddons_many": "Impossibile rimuovere {{count}} add-on",
  "failedRemoveAddons_other": "Impossibile rimuovere {{count}} add-on",
  "copiedToClipboard": "Copiato negli appunti",
  "failedCopyToClipboard": "Impossibile copiare negli appunti",
  "worldSettingsSaved": "Impostazioni del mondo salvate",
  "failedSaveWorldSettings": "Impossibile salvare le impostazioni: {{error}}",
  "worldCreated": "Mondo creato",
  "failedCreateWorld": "Impossibile creare il mondo: {{error}}",
  "renamedWorld": "Mondo rinominato in \"{{name}}\"",
  "failedRenameWorld": "Impossibile rinominare il mondo: {{error}}",
  "updatedWorldPacks": "Pacchetti aggiornati per \"{{name}}\"",
  "failedUpdateWorldPacks": "Impossibile aggiornare i pacchetti: {{error}}",
  "exportedWorld": "\"{{name}}\" esportato",
  "exportedWorlds_one": "{{count}} mondo esportato",
  "exportedWorlds_many": "{{count}} mondi esportati",
  "exportedWorlds_other": "{{count}} mondi esportati",
  "removedWorld": "Mondo \"{{name}}\" rimosso",
  "failedRemoveWorld": "Impossibile rimuovere il mondo: {{error}}",
  "removedWorlds_one": "{{count}} mondo rimosso",
  "removedWorlds_many": "{{count}} mondi rimossi",
  "removedWorlds_other": "{{count}} mondi rimossi",
  "failedRemoveWorlds_one": "Impossibile rimuovere {{count}} mondo",
  "failedRemoveWorlds_many": "Impossibile rimuovere {{count}} mondi",
  "failedRemoveWorlds_other": "Impossibile rimuovere {{count}} mondi",
  "noValidFiles": "Nessun file o cartella di add-on valido trovato. Supportati: .mcpack, .mcaddon, .mcworld, .mctemplate, .zip o cartelle",
  "unableToReadDroppedFiles": "Impossibile leggere i percorsi dei file rilasciati. Usa invece il clic per sfogliare.",
  "profileCreated": "Profilo \"{{name}}\" creato",
  "profileSaved": "Profilo \"{{name}}\" salvato",
  "failedSaveProfile": "Impossibile salvare il profilo: {{error}}",
  "duplicatedProfile": "Duplicato come \"{{name}}\"",
  "failedDuplicateProfile": "Impossibile duplicare il profilo: {{error}}",
  "profileDeleted": "Profilo \"{{name}}\" eliminato",
  "failedDeleteProfile": "Impossibile eliminare il profilo: {{error}}",
  "failedApplyProfile": "Impossibile applicare il profilo: {{error}}",
  "failedRefreshProfiles": "Impossibile aggiornare i profili: {{error}}",
  "backupNoItemsChosen": "Scegli almeno un elemento da salvare.",
  "backupScopeMinRequired": "Deve restare selezionata almeno una categoria di backup",
  "byosBackupDone": "Backup completato.",
  "byosBackupNotRun": "Il backup non è stato eseguito: {{message}}",
  "byosBackupPartial": "Backup terminato, ma alcuni file non sono stati caricati. Verranno ritentati la prossima volta.",
  "byosBackupUpToDate": "Niente di nuovo da salvare. Il backup è già aggiornato.",
  "byosSwitchBlockedWhileRunning": "È in corso un backup o un ripristino. Attendi che finisca prima di cambiare fornitore.",
  "failedDisconnectProvider": "Impossibile scollegare il fornitore: {{error}}",
  "failedFetchBackupStatus": "Impossibile ottenere lo stato del backup: {{error}}",
  "errorWithText": "Errore: {{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "Aggiornamento completato!",
  "checking": "Ricerca aggiornamenti…",
  "available": "Aggiornamento disponibile (v{{version}})",
  "downloading": "Download in corso: {{percent}}%",
  "readyToInstall": "Pronto per installare la v{{version}}",
  "failed": "Aggiornamento non riuscito",
  "upToDate": "Aggiornato",
  "viewChangelog": "Vedi le novità",
  "restartToInstall": "Riavvia per installare",
  "downloadUpdate": "Scarica aggiornamento",
  "downloadAgain": "Scarica di nuovo",
  "checkForUpdates": "Cerca aggiornamenti",
  "failedBanner": "Non è stato possibile cercare o installare gli aggiornamenti. Se è disponibile una versione più recente, installala dal sito web.",
  "openWebsite": "Apri il sito web",
  "dismiss": "Ignora"
} satisfies TranslationTree;

export const greeting = {
  "morning": "Buongiorno",
  "afternoon": "Buon pomeriggio",
  "evening": "Buonasera"
} satisfies TranslationTree;

export const time = {
  "justNow": "Proprio ora",
  "minutesAgo": "{{count}} min fa",
  "hoursAgo": "{{count}} h fa",
  "daysAgo": "{{count}} g fa"
} satisfies TranslationTree;

export const days = {
  "sunday": "Domenica",
  "monday": "Lunedì",
  "tuesday": "Martedì",
  "wednesday": "Mercoledì",
  "thursday": "Giovedì",
  "friday": "Venerdì",
  "saturday": "Sabato"
} satisfies TranslationTree;

export const type = {
  "resource": "Risorse",
  "behavior": "Comportamento",
  "skin": "Skin",
  "world": "Mondo",
  "resourcePack": "Pacchetto di risorse",
  "behaviorPack": "Pacchetto di comportamento"
} satisfies TranslationTree;

export const stat = {
  "addons": "Componenti aggiuntivi",
  "resourcePacks": "Pacchetti di risorse",
  "behaviorPacks": "Pacchetti di comportamento",
  "worlds": "Mondi",
  "totalSize": "Dimensione totale",
  "days": "Giorno {{count}}",
  "inGameDay": "Giorno di gioco",
  "lastPlayedAgo": "Ultima partita {{when}}"
} satisfies TranslationTree;

export const quickActions = {
  "installAddon": "Installa componente aggiuntivo",
  "importMcaddon": "Importa file .mcaddon",
  "settings": "Impostazioni",
  "configurePaths": "Percorsi e tema"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "Modificati di recente",
  "viewAll": "Vedi tutto",
  "quickActions": "Azioni rapide",
  "storage": "Spazio occupato",
  "itemSummary": "Hai {{count}} elementi per un totale di {{size}}",
  "byosAttention": "I tuoi contenuti potrebbero non essere salvati finché il problema non è risolto."
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "Ancora nessun elemento",
  "noItemsYetDesc": "Installa componenti aggiuntivi o crea mondi per vederli qui.",
  "addonScanFailed": "Impossibile caricare i tuoi add-on",
  "addonScanFailedDesc": "Qualcosa è andato storto durante la scansione. Controlla il percorso di Minecraft nelle Impostazioni, poi riprova.",
  "noMatchingAddons": "Nessun add-on corrispondente",
  "tryDifferentSearch": "Prova un altro termine di ricerca.",
  "noAddonsFound": "Nessun add-on trovato",
  "noAddonsFoundDesc": "Installa qualche add-on dalla pagina Installa, oppure controlla il percorso di Minecraft nelle Impostazioni.",
  "noWorldsFound": "Nessun mondo trovato",
  "noWorldsFoundDesc": "Crea un mondo in Minecraft o controlla il percorso di Minecraft nelle Impostazioni.",
  "noMatchingWorlds": "Nessun mondo corrispondente",
  "noPacksFound": "Nessun pacchetto trovato",
  "noPacksFoundDesc": "Installa prima dei pacchetti dalla pagina Installa.",
  "noPacksMatch": "Nessun pacchetto corrispondente",
  "tryAdjustingFilters": "Prova a modificare i filtri.",
  "noProfilesYet": "Ancora nessun profilo",
  "clickNewProfile": "Fai clic su \"Nuovo\" per creare un profilo.",
  "noProfilesMatch": "Nessun profilo corrispondente",
  "noPacksAdded": "Nessun pacchetto aggiunto. Fai clic su \"Aggiungi pacchetti\" per includere pacchetti di risorse e di comportamento.",
  "noProfileSelected": "Nessun profilo selezionato",
  "noProfileSelectedDesc": "Seleziona un profilo dall'elenco o creane uno nuovo per raggruppare pacchetti di risorse e di comportamento.",
  "createWorldFirst": "Crea prima un mondo."
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Riduci a icona",
  "maximize": "Ingrandisci",
  "close": "Chiudi",
  "clickToViewDetails": "Fai clic per i dettagli",
  "selectMultipleAddons": "Seleziona più add-on",
  "exitSelectionMode": "Esci dalla modalità selezione",
  "dismissFromCloud": "Ignora nel cloud",
  "protectedInBackup": "Protetto dal backup",
  "exportSelected": "Esporta la selezione",
  "deleteSelected": "Elimina la selezione",
  "memoryTier": "Livello di memoria",
  "clickToCopy": "Fai clic per copiare",
  "selectMultipleWorlds": "Seleziona più mondi",
  "exitSelectionModeWorlds": "Esci dalla modalità selezione",
  "editUsername": "Modifica nome utente",
  "saveUsername": "Salva nome utente"
} satisfies TranslationTree;

export const tabs = {
  "all": "Tutti",
  "addons": "Add-on",
  "resourcePacks": "Pacchetti di risorse",
  "behaviorPacks": "Pacchetti di comportamento"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "La pagina {{page}} non è ancora pronta",
  "notBuiltDesc": "Questa parte di Tessaline è ancora in costruzione. Comparirà qui in una versione futura.",
  "account": "Account",
  "loadFailed": "Impossibile caricare questa pagina",
  "addonsTitle": "Add-on",
  "addonsSubtitle": "Sfoglia e gestisci i tuoi add-on installati",
  "worldsTitle": "Mondi",
  "worldsSubtitle": "Sfoglia e gestisci i tuoi mondi di Minecraft Bedrock",
  "profilesTitle": "Profili"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "Cerca",
  "addonsTab": "Cerca add-on",
  "resourcePacks": "Cerca pacchetti di risorse",
  "behaviorPacks": "Cerca pacchetti di comportamento",
  "worlds": "Cerca mondi...",
  "packs": "Cerca pacchetti...",
  "filterFiles": "Filtra file...",
  "profiles": "Cerca profili..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "Guarda dentro",
  "fileCount_one": "{{count}} file",
  "fileCount_many": "{{count}} di file",
  "fileCount_other": "{{count}} file",
  "truncated": "· mostrate le prime 10.000 voci",
  "loading": "Caricamento del contenuto…",
  "openFolder": "Apri cartella",
  "openFile": "Apri",
  "closePreview": "Chiudi anteprima",
  "expandAll": "Espandi tutto",
  "collapseAll": "Comprimi tutto",
  "emptyFolder": "La cartella di questo add-on è vuota.",
  "couldNotRead": "Impossibile leggere il contenuto dell’add-on.",
  "noFilesMatch": "Nessun file corrisponde a “{{search}}”",
  "noPreview": "Nessuna anteprima disponibile per questo file.",
  "linesCount_one": "{{count}} riga",
  "linesCount_many": "{{count}} di righe",
  "linesCount_other": "{{count}} righe",
  "previewTruncated": "Anteprima troncata: il file supera i 512 KB.",
  "formatCode": "Formatta codice",
  "showRaw": "Mostra sorgente originale",
  "findInCode": "Trova nel codice (Ctrl+F)",
  "findPlaceholder": "Trova nel file…",
  "noMatches": "Nessun risultato",
  "previousMatch": "Risultato precedente (Maiusc+Invio)",
  "nextMatch": "Risultato successivo (Invio)",
  "wrap": "Attiva a capo automatico",
  "unwrap": "Disattiva a capo automatico",
  "copyCode": "Copia codice",
  "copied": "Copiato!"
} satisfies TranslationTree;

export const badge = {
  "dev": "SVIL",
  "addon": "add-on",
  "rpBp": "PR + PC",
  "rpAndBp": "Pacchetto di risorse + Pacchetto di comportamento",
  "typePack": "Pacchetto {{type}}",
  "cloudOnly": "solo cloud",
  "notInstalled": "Non installato su questo PC",
  "partiallyInstalled": "installato in parte",
  "partOfAddon": "Parte di un add-on",
  "resourcePackShort": "PR",
  "behaviorPackShort": "PC",
  "verified": "Verificato",
  "unverified": "Non verificato"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "Nessuna descrizione",
  "noDescriptionAvailable": "Nessuna descrizione disponibile.",
  "profileName": "es. Sopravvivenza rinnovata, Configurazione PvP...",
  "profileDescription": "Descrivi a cosa serve questo profilo...",
  "yourName": "Il tuo nome",
  "username": "nome_utente",
  "email": "tu@example.com",
  "password": "Almeno 8 caratteri",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} o nome utente",
  "yourPassword": "La tua password",
  "digitCode": "Codice a 6 cifre",
  "newPassword": "Almeno 8 caratteri",
  "currentPassword": "La tua password attuale",
  "enterCode": "Inserisci il codice"
} satisfies TranslationTree;

export const metadata = {
  "created": "Creato: {{date}}",
  "updated": "Aggiornato: {{date}}"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v",
  "size": "Dimensione",
  "version": "Versione",
  "type": "Tipo",
  "modified": "Modificato",
  "pack": "Pacchetto",
  "uuid": "UUID",
  "manifestFormat": "Formato del manifest",
  "modules": "Moduli",
  "authors": "Autori",
  "license": "Licenza",
  "homepage": "Sito web",
  "generatedWith": "Generato con",
  "packScope": "Ambito del pacchetto",
  "seed": "Seme",
  "worldType": "Tipo di mondo",
  "folderName": "Nome cartella",
  "gameVersion": "Versione del gioco",
  "baseGameVersion": "Versione base del gioco",
  "experiments": "Esperimenti",
  "loadedInCreative": "Aperto in Creativa",
  "inGameTime": "Tempo di gioco",
  "lastPlayed": "Ultima partita"
} satisfies TranslationTree;

export const detail = {
  "linkedWith": "Collegato a {{name}} ({{type}})",
  "cloudOnlyInfo": "Questo pacchetto è nei tuoi metadati cloud ma non è installato su questo computer.",
  "minecraftVersion": "Minecraft",
  "minecraftVersionValue": "{{version}} o successiva",
  "modifiedAgo": "Modificato {{time}}",
  "subpacks": "Sottopacchetti ({{count}})",
  "usedInWorlds": "Usato in {{count}} mondi",
  "usedInWorlds_one": "Usato in {{count}} mondo",
  "usedInWorlds_many": "Usato in {{count}} mondi",
  "usedInWorlds_other": "Usato in {{count}} mondi",
  "notActiveInWorlds": "Al momento non è attivo in nessun mondo.",
  "activeInGlobalResources": "Questo pacchetto è attivo nelle risorse globali"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "Dettagli tecnici",
  "gameMode": "Modalità di gioco",
  "difficulty": "Difficoltà",
  "requireResourcePacks": "Richiedi pacchetti risorse",
  "spawnX": "Punto di rigenerazione X",
  "spawnY": "Punto di rigenerazione Y",
  "spawnZ": "Punto di rigenerazione Z",
  "cheatsEnabled": "Trucchi attivati",
  "worldSettings": "Impostazioni del mondo",
  "gameRules": "Regole di gioco",
  "cheats": "Trucchi",
  "achievements": "Obiettivi",
  "generatorOld": "Vecchio",
  "generatorInfinite": "Infinito",
  "generatorFlat": "Piatto",
  "generatorUnknown": "Sconosciuto",
  "experimentsCount": "{{count}} attivi",
  "experimentsNone": "Nessuno",
  "activePacks": "Pacchetti attivi ({{count}})",
  "managePacks": "Aggiungi o rimuovi pacchetti per questo mondo",
  "noActivePacks": "Nessun pacchetto attivo",
  "rpCount_one": "🎨 {{count}} PR",
  "rpCount_many": "🎨 {{count}} PR",
  "rpCount_other": "🎨 {{count}} PR",
  "bpCount_one": "⚙️ {{count}} PC",
  "bpCount_many": "⚙️ {{count}} PC",
  "bpCount_other": "⚙️ {{count}} PC",
  "achievementsDisabled": "Obiettivi disattivati",
  "achievementsEnabled": "Obiettivi attivi",
  "basic": "Base",
  "worldName": "Nome del mondo",
  "myWorldOptional": "Il mio mondo (facoltativo)",
  "myWorldDefault": "Il mio mondo",
  "seed": "Seme",
  "random": "Casuale",
  "worldType": "Tipo di mondo",
  "gameplay": "Gioco",
  "options": "Opzioni",
  "enableCheats": "Attiva trucchi",
  "showCoordinates": "Mostra coordinate",
  "startWithMap": "Inizia con una mappa",
  "bonusChest": "Baule bonus"
} satisfies TranslationTree;

export const modal = {
  "leaveUnsavedBody": "Le modifiche al profilo non sono ancora salvate. Vuoi lasciare la pagina e perderle?",
  "leaveWithoutSaving": "Esci senza salvare",
  "stayOnPage": "Resta sulla pagina",
  "exitConfirmTitle": "Backup o ripristino in corso",
  "exitConfirmBody": "È in corso un backup o un ripristino cloud. Uscire ora può interrompere le operazioni sui file e lasciare dati incompleti o danneggiati. Vuoi davvero uscire?",
  "exitCancel": "Continua",
  "exitForce": "Esci comunque",
  "restoreCloudBackupsTitle": "Ripristina i tuoi backup cloud su questo dispositivo",
  "restoreCloudBackupsBody1": "Abbiamo trovato impostazioni di backup esistenti per <strong>{{provider}}</strong>.",
  "restoreCloudBackupsBody2": "Collega {{provider}} per continuare, poi apriremo il centro di ripristino...",
  "remindMeLater": "Ricordamelo più tardi",
  "noNever": "No, mai",
  "openingSignIn": "Apertura dell'accesso a {{provider}}...",
  "restoreFrom": "Ripristina da {{provider}}",
  "areYouSure": "Sei sicuro?",
  "changeDirectoryWarning": "Cambiare una cartella del gioco cambia i pacchetti e i mondi che Tessaline mostra e gestisce. Continuare?",
  "removeDirectoryWarning": "Smettere di analizzare {{path}}? Nella cartella non viene eliminato nulla.",
  "removeAddonTitle": "Rimuovi l'add-on",
  "dismissCloudAddonTitle": "Ignora l'add-on cloud",
  "removeAddonBody": "Vuoi davvero rimuovere \"{{name}}\"? I file del pacchetto verranno spostati nel Cestino.",
  "dismissCloudAddonBody": "Vuoi davvero ignorare \"{{name}}\"? La scheda dei metadati verrà tolta dal tuo cloud, senza toccare i file locali.",
  "dismissBothCloudBody": "Vuoi davvero ignorare \"{{name}}\" nel cloud e rimuovere i pacchetti locali? La scheda dei metadati verrà tolta dal cloud e i file del pacchetto spostati nel Cestino.",
  "removeDismissMixedBody": "Vuoi davvero rimuovere/ignorare gli elementi selezionati? I file locali verranno spostati nel Cestino e i metadati cloud rimossi.",
  "removeBothLocalBody": "Vuoi davvero rimuovere entrambi i pacchetti locali di \"{{name}}\"? I file del pacchetto verranno spostati nel Cestino.",
  "removeAddonsTitle_one": "Rimuovi {{count}} add-on",
  "removeAddonsTitle_many": "Rimuovi {{count}} add-on",
  "removeAddonsTitle_other": "Rimuovi {{count}} add-on",
  "bulkRemoveBody_one": "Vuoi davvero rimuovere {{count}} add-on? Tutti i file selezionati verranno spostati nel Cestino.",
  "bulkRemoveBody_many": "Vuoi davvero rimuovere {{count}} add-on? Tutti i file selezionati verranno spostati nel Cestino.",
  "bulkRemoveBody_other": "Vuoi davvero rimuovere {{count}} add-on? Tutti i file selezionati verranno spostati nel Cestino.",
  "createNewWorld": "Crea nuovo mondo",
  "manageWorldPacksTitle": "Gestisci pacchetti del mondo",
  "removeWorld": "Rimuovi mondo",
  "removeWorldBody": "Vuoi davvero rimuovere <strong>{{name}}</strong>? I file del mondo verranno spostati nel Cestino.",
  "removeWorlds_one": "Rimuovi {{count}} mondo",
  "removeWorlds_many": "Rimuovi {{count}} mondi",
  "removeWorlds_other": "Rimuovi {{count}} mondi",
  "removeWorldsBody_one": "Vuoi davvero rimuovere <strong>{{count}} mondo</strong>? Tutti i file del mondo selezionato verranno spostati nel Cestino.",
  "removeWorldsBody_many": "Vuoi davvero rimuovere <strong>{{count}} mondi</strong>? Tutti i file dei mondi selezionati verranno spostati nel Cestino.",
  "removeWorldsBody_other": "Vuoi davvero rimuovere <strong>{{count}} mondi</strong>? Tutti i file dei mondi selezionati verranno spostati nel Cestino.",
  "deleteProfileTitle": "Elimina profilo",
  "deleteProfileBody": "Vuoi davvero eliminare {{name}}? L'operazione non può essere annullata.",
  "applyProfileTitle": "Applica profilo a un mondo",
  "applyProfileBody": "Applica {{name}} a un mondo. I pacchetti di risorse e di comportamento attuali del mondo verranno sostituiti.",
  "applyProfileSummary": "Verranno applicati: pacchetti di risorse {{rpCount}}, pacchetti di comportamento {{bpCount}}.",
  "missingPacksTitle": "Alcuni pacchetti non sono installati",
  "missingPacksBody": "{{name}} contiene pacchetti non installati su questo PC. Se continui, al mondo verranno applicati solo i pacchetti installati.",
  "addPacksTitle": "Aggiungi pacchetti al profilo",
  "disconnectProvider": "Scollega {{provider}}",
  "disconnectProviderDesc": "Scollegare {{provider}} su tutti i dispositivi connessi? I backup nel cloud vengono mantenuti, a meno che tu non scelga di eliminarli qui sotto.",
  "switchProvider": "Passa a {{provider}}",
  "switchProviderConfirm": "Cambia fornitore",
  "switchProviderDesc": "Passando da {{oldProvider}} a {{newProvider}}, {{oldProvider}} verrà scollegato e i backup ripartiranno su {{newProvider}}. I backup esistenti su {{oldProvider}} restano intatti, a meno che tu non li elimini qui sotto. Questo cambia la connessione su tutti i dispositivi connessi.",
  "switchProviderDeleteRemote": "Elimina anche i miei backup di Tessaline su {{provider}}"
} satisfies TranslationTree;

export const bulk = {
  "selected": "Selezionati: {{count}}",
  "noneSelected": "Nessuna selezione",
  "exportSelected": "Esporta i mondi selezionati in una cartella",
  "deleteSelected": "Elimina i mondi selezionati"
} satisfies TranslationTree;

export const sort = {
  "date": "Data",
  "size": "Dimensione",
  "name": "Nome",
  "newestFirst": "Prima i più recenti",
  "oldestFirst": "Prima i meno recenti",
  "largestFirst": "Prima i più grandi",
  "smallestFirst": "Prima i più piccoli",
  "aToZ": "A → Z",
  "zToA": "Z → A",
  "prefix": "Ordina: ",
  "newest": "Più recenti",
  "oldest": "Meno recenti",
  "largest": "Più grandi",
  "smallest": "Più piccoli"
} satisfies TranslationTree;

export const gameMode = {
  "survival": "Sopravvivenza",
  "creative": "Creativa",
  "adventure": "Avventura",
  "spectator": "Spettatore",
  "hardcore": "Estrema"
} satisfies TranslationTree;

export const difficulty = {
  "peaceful": "Pacifica",
  "easy": "Facile",
  "normal": "Normale",
  "hard": "Difficile"
} satisfies TranslationTree;

export const gameRules = {
  "groupGeneral": "Impostazioni generali del mondo",
  "groupSpawn": "Punto di rigenerazione del mondo",
  "groupPlayer": "Giocatore e gioco",
  "groupCombat": "Combattimento e danni",
  "groupEnvironment": "Meccaniche del mondo e dell'ambiente",
  "groupCheatsMaster": "Controllo principale",
  "groupCycles": "Ambiente e cicli",
  "groupCommands": "Gioco e comandi",
  "groupAdvanced": "Parametri avanzati",
  "showCoordinates": "Mostra coordinate",
  "immediateRespawn": "Rigenerazione immediata",
  "pvp": "Fuoco amico",
  "fallDamage": "Danni da caduta",
  "fireDamage": "Danni da fuoco",
  "drowningDamage": "Danni da annegamento",
  "fireSpreads": "Il fuoco si propaga",
  "tntExplodes": "Il TNT esplode",
  "mobLoot": "Bottino delle creature",
  "naturalRegeneration": "Rigenerazione naturale",
  "tileDrops": "Rilascio dei blocchi",
  "respawnBlocksExplode": "I blocchi di rigenerazione esplodono",
  "daylightCycle": "Ciclo giorno/notte",
  "weatherCycle": "Ciclo meteorologico",
  "mobSpawning": "Generazione delle creature",
  "mobGriefing": "Distruzione da creature",
  "entityDrops": "Rilascio delle entità",
  "keepInventory": "Mantieni inventario",
  "commandBlocks": "Blocchi comandi",
  "educationFeatures": "Funzionalità di Minecraft Education",
  "randomTickSpeed": "Velocità dei tick casuali",
  "max4096": "max. 4096"
} satisfies TranslationTree;

export const warning = {
  "achievementsDisabled": "Gli obiettivi verranno disattivati",
  "achievementsDisabledCreative": "passare alla modalità Creativa disattiva per sempre gli obiettivi di questo mondo.",
  "achievementsDisabledCheats": "attivare i trucchi disattiva per sempre gli obiettivi di questo mondo."
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "Il nome del mondo non può superare i 50 caratteri.",
  "worldNameChars": "Il nome del mondo contiene caratteri non validi.",
  "profileNameRequired": "Il nome del profilo è obbligatorio"
} satisfies TranslationTree;

export const status = {
  "unsaved": "Non salvato",
  "unsavedParen": "(non salvato)",
  "installed": "Installato",
  "missing": "Mancante",
  "verified": "Verificato",
  "notVerified": "Non verificato: cerca l'email di verifica nella tua casella di posta.",
  "unsavedChanges": "Hai modifiche non salvate"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "Icona del profilo",
  "profileName": "Nome del profilo",
  "description": "Descrizione",
  "optional": "(facoltativo)",
  "packs": "Pacchetti",
  "displayName": "Nome visualizzato",
  "username": "Nome utente",
  "email": "Indirizzo email",
  "password": "Parola d'accesso",
  "emailOrUsername": "Email o nome utente",
  "emailAddress": "Indirizzo di posta elettronica",
  "verificationCode": "Codice di verifica",
  "newPassword": "Nuova password",
  "currentPassword": "Password attuale",
  "emailVerificationCode": "Codice di verifica ricevuto via email",
  "privateProfile": "Profilo privato",
  "privateProfileDesc": "Solo tu puoi vedere i dati del tuo profilo"
} satisfies TranslationTree;

export const packType = {
  "resource": "Risorse",
  "behavior": "Comportamenti",
  "other": "Altro",
  "dev": "Sviluppo",
  "addonRpBp": "Componente · PR + PC",
  "addonDev": "Componente · PR + PC · Sviluppo"
} satisfies TranslationTree;

export const pack = {
  "resourcePackVersion": "Pacchetto di risorse · v{{version}}",
  "behaviorPackVersion": "Pacchetto di comportamento · v{{version}}"
} satisfies TranslationTree;

export const profile = {
  "packCount_one": "{{count}} pacchetto",
  "packCount_many": "{{count}} di pacchetti",
  "packCount_other": "{{count}} pacchetti",
  "packCounts": "{{resource}} di risorse · {{behavior}} di comportamento"
} satisfies TranslationTree;

export const dangerZone = {
  "deleteProfileDesc": "Rimuovi definitivamente questo profilo. I pacchetti installati e i mondi non vengono toccati."
} satisfies TranslationTree;

export const packPicker = {
  "selectionCount": "{{checked}} selezionati · {{shown}} mostrati"
} satisfies TranslationTree;

export const units = {
  "bytes": " B",
  "kilobytes": " KB",
  "megabytes": " MB",
  "gigabytes": " GB"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "Si possono ignorare solo i metadati cloud di risorse o comportamento.",
  "authNotConfigured": "Accesso non configurato",
  "authConfigDesc": "Imposta MAIN_VITE_SUPABASE_URL e MAIN_VITE_SUPABASE_PUBLISHABLE_KEY nel tuo file .env.",
  "allFieldsRequired": "Tutti i campi sono obbligatori.",
  "emailPasswordRequired": "Email e password sono obbligatorie.",
  "enterEmailAddress": "Inserisci un indirizzo email",
  "fillRequiredFields": "Compila tutti i campi obbligatori.",
  "noAccountEmail": "Nessun indirizzo email è collegato a questo account.",
  "verificationCodeRequired": "Il codice di verifica è obbligatorio.",
  "currentPasswordRequired": "La password attuale è obbligatoria.",
  "newPasswordRequired": "La nuova password è obbligatoria.",
  "usernameRequired": "Il nome utente è obbligatorio.",
  "usernameSpaces": "Il nome utente non può contenere spazi.",
  "usernameLength": "Il nome utente deve avere da {{min}} a {{max}} caratteri.",
  "usernameChars": "Il nome utente può contenere solo lettere, numeri, trattini bassi e trattini.",
  "displayNameRequired": "Il nome visualizzato è obbligatorio.",
  "displayNameLength": "Il nome visualizzato deve avere tra {{min}} e {{max}} caratteri.",
  "emailRequired": "L'email è obbligatoria.",
  "invalidEmail": "Inserisci un indirizzo email valido.",
  "passwordLength": "La password deve avere almeno {{min}} caratteri.",
  "passwordLetter": "La password deve contenere almeno una lettera.",
  "passwordNumber": "La password deve contenere almeno un numero.",
  "identifierRequired": "L'email o il nome utente è obbligatorio.",
  "signInForBackupProvider": "Accedi al tuo account cloud prima di collegare un fornitore di backup.",
  "service": {
    "noAnswerInTime": "Il servizio non ha risposto in tempo.",
    "accountUnreachable": "Tessaline non è riuscito a raggiungere il servizio account. Controlla la connessione e riprova.",
    "cloudUnreachable": "Tessaline non è riuscito a raggiungere il servizio cloud. Controlla la connessione e riprova.",
    "updateUnreachable": "Tessaline non è riuscito a raggiungere il servizio aggiornamenti. Controlla la connessione e riprova.",
    "accountHttpError": "Il servizio account ha risposto con un errore (HTTP {{status}}). Riprova più tardi.",
    "cloudHttpError": "Il servizio cloud ha risposto con un errore (HTTP {{status}}). Riprova più tardi.",
    "accountUnreadable": "Il servizio account ha inviato una risposta che Tessaline non è riuscito a leggere. Riprova più tardi.",
    "cloudUnreadable": "Il servizio cloud ha inviato una risposta che Tessaline non è riuscito a leggere. Riprova più tardi.",
    "providerUnreadable": "{{provider}} ha inviato una risposta che Tessaline non è riuscito a leggere. Riprova più tardi.",
    "providerUnreachable": "Tessaline non è riuscito a raggiungere {{provider}}: controlla la connessione.",
    "providerTimeout": "{{provider}} non ha risposto in tempo: controlla la connessione e riprova.",
    "storageUnreachable": "Tessaline non è riuscito a raggiungere il tuo spazio cloud: controlla la connessione.",
    "storageTimeout": "Il tuo spazio cloud non ha risposto in tempo: controlla la connessione e riprova.",
    "cloudServiceUnreachable": "Tessaline non è riuscito a raggiungere il servizio cloud: controlla la connessione.",
    "cloudServiceTimeout": "Il servizio cloud non ha risposto in tempo: controlla la connessione e riprova."
  }
} satisfies TranslationTree;

export const toggle = {
  "devPacks": "Pacchetti di sviluppo"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const profileIcon = {
  "description": "Per questo profilo viene generata un'icona unica.",
  "regenerate": "Rigenera"
} satisfies TranslationTree;

export const skins = {
  "title": "Skin",
  "tabs": {
    "viewer": "Visualizzatore",
    "editor": "Editor"
  },
  "toast": {
    "failedLoad": "Impossibile caricare la libreria di skin: {{error}}"
  },
  "viewer": {
    "library": "Libreria di skin",
    "refresh": "Aggiorna libreria",
    "searchPlaceholder": "Cerca skin...",
    "clearSearch": "Cancella ricerca",
    "skinCount_one": "{{count}} skin",
    "skinCount_many": "{{count}} di skin",
    "skinCount_other": "{{count}} skin",
    "devBadge": "DEV",
    "noSkins": "Nessuna skin trovata",
    "noSkinsDesc": "Installa dei pacchetti di skin per iniziare",
    "noActiveSkin": "Nessuna skin selezionata",
    "customSkins": "Skin personalizzate",
    "edit": "Modifica skin",
    "animations": "Animazioni",
    "animationIdle": "Fermo",
    "animationWalk": "Camminata",
    "animationRun": "Corsa",
    "animationWave": "Saluto",
    "modelSteve": "Steve",
    "modelAlex": "Alex",
    "modelClassicShort": "Classico",
    "modelSlimShort": "Sottile",
    "resetZoom": "Reimposta zoom",
    "bgDark": "Scuro",
    "bgLight": "Chiaro",
    "bgTransparent": "Trasparente",
    "previewUnavailable": "Anteprima 3D non disponibile",
    "webglNotSupported": "WebGL non è supportato da questo browser",
    "failedLoad": "Impossibile caricare la skin"
  },
  "editor": {
    "autosaveRecovered": "Modifiche non salvate della skin recuperate",
    "save": "Salva",
    "saveShortcut": "Ctrl+S",
    "saved": "Skin salvata",
    "saveError": "Impossibile salvare la skin",
    "skinCreated": "Nuova skin creata",
    "importError": "Impossibile importare la skin",
    "invalidFormat": "Formato skin non valido. È richiesto un PNG 64x64 o 64x32.",
    "copySuffix": "copia",
    "undo": "Annulla",
    "redo": "Ripeti",
    "grid": "Mostra griglia",
    "brushSizeValue": "Pennello: {{size}} px",
    "checkerboardTheme": "Tema della scacchiera",
    "checkerboardLight": "Chiaro",
    "checkerboardDark": "Scuro",
    "unsavedChanges": "Ci sono modifiche non salvate",
    "unsavedChangesDesc": "Vuoi salvare le modifiche prima di uscire?",
    "saveChanges": "Salva modifiche",
    "discardChanges": "Scarta modifiche",
    "tools": {
      "pencil": "Matita",
      "eraser": "Gomma",
      "fill": "Riempimento",
      "picker": "Contagocce",
      "pencilShortcut": "P",
      "eraserShortcut": "E",
      "fillShortcut": "G",
      "pickerShortcut": "I"
    },
    "colors": {
      "recent": "Colori recenti"
    },
    "bodyParts": {
      "previewTitle": "Parti 3D",
      "showAll": "Mostra tutto",
      "hidePart": "Nascondi {{part}}",
      "showPart": "Mostra {{part}}",
      "head": "Testa",
      "body": "Corpo",
      "rightArm": "Braccio destro",
      "leftArm": "Braccio sinistro",
      "rightLeg": "Gamba destra",
      "leftLeg": "Gamba sinistra"
    },
    "region": {
      "face": {
        "top": "Sopra",
        "bottom": "Sotto",
        "right": "Lato destro",
        "left": "Lato sinistro",
        "front": "Fronte",
        "back": "Retro"
      },
      "layer": {
        "base": "Strato base",
        "outer": "Strato esterno"
      },
      "unused": "Area inutilizzata (non visibile nel gioco)"
    },
    "paintLayer": {
      "label": "Strato da dipingere",
      "auto": "Automatico",
      "base": "Base",
      "outer": "Esterno",
      "autoHint": "Dipinge lo strato sotto il cursore e vi resta per tutto il tratto",
      "baseHint": "Dipinge solo lo strato base. Lo strato esterno viene sbiadito per vedere sotto",
      "outerHint": "Dipinge solo lo strato esterno, compresi i punti vuoti"
    },
    "view": {
      "view2d": "Vista 2D",
      "view3d": "Vista 3D",
      "zoomIn": "Ingrandisci",
      "zoomOut": "Riduci",
      "resetView": "Reimposta vista"
    },
    "templates": {
      "title": "Modelli",
      "blank": "Vuoto",
      "steve": "Steve",
      "alex": "Alex"
    },
    "landing": {
      "title": "Editor di skin",
      "subtitle": "Crea, importa e modifica skin di Minecraft",
      "newSkin": "Nuova skin",
      "newSkinDesc": "Parti da una tela vuota o da un modello",
      "openLibrary": "Apri dalla libreria",
      "openLibraryDesc": "Modifica una skin della tua libreria",
      "importFile": "Importa da file",
      "importFileDesc": "Importa un file PNG come nuova skin",
      "recent": "Apri recenti",
      "noRecent": "Nessuna skin recente. Creane o importane una per iniziare.",
      "justNow": "Proprio ora",
      "minutesAgo_one": "{{count}} min fa",
      "minutesAgo_many": "{{count}} min fa",
      "minutesAgo_other": "{{count}} min fa",
      "hoursAgo_one": "{{count}} h fa",
      "hoursAgo_many": "{{count}} h fa",
      "hoursAgo_other": "{{count}} h fa",
      "daysAgo_one": "{{count}} giorno fa",
      "daysAgo_many": "{{count}} giorni fa",
      "daysAgo_other": "{{count}} giorni fa",
      "searchPlaceholder": "Cerca skin...",
      "noSkinsInLibrary": "Nessuna skin trovata"
    },
    "newDialog": {
      "title": "Nuova skin",
      "nameLabel": "Nome della skin",
      "namePlaceholder": "Nuova skin",
      "create": "Crea",
      "blankDesc": "Parti da una tela trasparente",
      "steveDesc": "Usa il modello originale di Steve",
      "alexDesc": "Usa il modello originale di Alex"
    },
    "saveAsDialog": {
      "title": "Salva come",
      "nameLabel": "Nome della nuova skin",
      "namePlaceholder": "Copia della skin",
      "save": "Salva"
    },
    "fileMenu": {
      "label": "File",
      "newSkin": "Nuova skin",
      "openLibrary": "Apri dalla libreria",
      "importFile": "Importa da file",
      "openRecent": "Apri recenti",
      "save": "Salva",
      "saveAs": "Salva come",
      "saveAsPng": "Salva come PNG",
      "close": "Chiudi"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "Backup {{percent}}%",
  "byosRestoring": "Ripristino {{percent}}%",
  "byosWorking": "Backup in corso…"
} satisfies TranslationTree;

export const install = {
  "title": "Installa",
  "subtitle": "Installa pacchetti di add-on, mondi e skin",
  "installing": "Installazione...",
  "installingDesc": "Ogni origine viene controllata e si installa solo il contenuto valido",
  "browseFiles": "Sfoglia file",
  "browseFolders": "Sfoglia cartelle",
  "dragDropTitle": "Trascina qui file o cartelle di add-on",
  "dropFilesHere": "Rilascia qui file o cartelle!",
  "clickToBrowse": "oppure scegli file o cartelle qui sotto",
  "folderFormat": "cartella",
  "installedCount_one": "{{count}} destinazione installata",
  "installedCount_many": "{{count}} destinazioni installate",
  "installedCount_other": "{{count}} destinazioni installate",
  "filesNeedingAttention_one": "con {{count}} file che richiede attenzione",
  "filesNeedingAttention_many": "con {{count}} file che richiedono attenzione",
  "filesNeedingAttention_other": "con {{count}} file che richiedono attenzione",
  "installationFailed": "Installazione non riuscita.",
  "processLog": "Registro del processo",
  "detailsShow": "Dettagli",
  "detailsHide": "Nascondi dettagli",
  "kind": {
    "pack": "Pacchetto",
    "bundle": "Raccolta",
    "world": "Mondo",
    "java_shader": "Pacchetto shader di Java Edition",
    "java_resource_pack": "Pacchetto risorse di Java Edition",
    "unknown": "Sconosciuto"
  },
  "action": {
    "installed": "Installato",
    "updated": "Aggiornato",
    "downgraded": "Retrocesso",
    "reinstalled": "Reinstallato"
  },
  "status": {
    "skipped": "Saltato",
    "installed": "Installato",
    "partial": "Parziale",
    "failed": "Non riuscito"
  },
  "dependency": {
    "missingNamed": "{{pack}} richiede un pacchetto complementare che non è installato (ID: {{uuid}}). Scaricalo dalla stessa pagina di download e installalo.",
    "missing": "Il pacchetto è stato installato, ma uno o più pacchetti complementari richiesti non sono stati trovati. Controlla la pagina di download e installa tutti i pacchetti complementari richiesti.",
    "missingBundle": "I pacchetti disponibili sono stati installati. Questa raccolta fa riferimento a un pacchetto complementare aggiuntivo non incluso, ma l’add-on potrebbe funzionare comunque. Se noti problemi, controlla la pagina di download originale o contatta l’autore."
  },
  "issue": {
    "noContent": "Non contiene nessun pacchetto o mondo per Minecraft: Bedrock Edition: verifica di aver scaricato la versione per Bedrock Edition.",
    "copyFailed": "Non è stato possibile copiare i file nella cartella del gioco: controlla lo spazio libero su disco e installa di nuovo.",
    "trashFailed": "Installato, ma non è stato possibile spostare il file scaricato nel cestino: eliminalo tu se non ti serve più.",
    "damaged": "Il file è danneggiato o incompleto: scaricalo di nuovo.",
    "fileNotFound": "Il file non c’è più: è stato spostato o eliminato. Sceglilo di nuovo dalla sua posizione attuale.",
    "unsupportedType": "Questo tipo di file non può essere installato: scegli un file .mcpack, .mcaddon, .mcworld, .mctemplate o .zip, oppure una cartella.",
    "unsafePaths": "Il file cerca di scrivere fuori dalla propria cartella, quindi non è stato installato: procuratelo da una fonte affidabile.",
    "unsafeSourceFolder": "Questa cartella si trova nella cartella dei dati del gioco: scegli invece il file o la cartella scaricati.",
    "tooLarge": "Il file è troppo grande o contiene troppi file per essere installato in sicurezza.",
    "duplicate": "Lo stesso pacchetto è presente due volte in questa installazione: ne è stata installata una sola copia.",
    "javaShader": "Questo è un pacchetto di shader per Minecraft Java Edition: Bedrock Edition non può usarlo."
  },
  "javaResourcePack": "Sembra un pacchetto risorse di Minecraft Java Edition. Bedrock Edition non può installare pacchetti risorse Java.",
  "report": {
    "button": "Segnala problema",
    "tooltip": "Invia il manifest di questo add-on e l’errore allo sviluppatore perché possa correggerlo. Non vengono inclusi percorsi di file né dati personali.",
    "sending": "Invio…",
    "sentShort": "Segnalato",
    "sent": "Grazie! La segnalazione è stata inviata.",
    "failed": "Impossibile inviare la segnalazione."
  },
  "section": {
    "installedItems": "Elementi installati",
    "repairsApplied": "Riparazioni applicate",
    "needsAttention": "Richiede attenzione"
  },
  "repairs": {
    "extractedPacks_one": "Estratto {{count}} pacchetto da questo file",
    "extractedPacks_many": "Estratti {{count}} pacchetti da questo file",
    "extractedPacks_other": "Estratti {{count}} pacchetti da questo file"
  },
  "icon": {
    "missing": "A questo pacchetto manca un’icona",
    "suggest": "Ne abbiamo creata una per te. Aggiungila per usarla in Minecraft.",
    "regenerate": "Rigenera",
    "save": "Aggiungi icona",
    "saving": "Aggiunta...",
    "saved": "Icona aggiunta al pacchetto.",
    "saveFailed": "Impossibile aggiungere l’icona: {{error}}"
  },
  "downgrade": {
    "kept": "È stata mantenuta la versione più recente {{installed}} già installata; la versione {{incoming}} non è stata installata.",
    "keptUnknown": "È stata mantenuta la versione più recente già installata; quella precedente non è stata installata.",
    "title": "Installare versioni precedenti?",
    "body": "Uno o più file selezionati sono più vecchi di quanto già installato.",
    "confirm": "Installare comunque le versioni precedenti?",
    "button": "Installa versioni precedenti",
    "cancelled": "Installazione di versioni precedenti degli add-on annullata."
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "Scopri e scarica le creazioni della community",
  "searchPlaceholder": "Cerca progetti...",
  "sortLabel": "Ordina progetti",
  "categoryLabel": "Categorie di progetti",
  "sort": {
    "updated": "Aggiornati di recente",
    "newest": "Più recenti",
    "popular": "Più popolari",
    "random": "Casuale"
  },
  "filters": {
    "all": "Tutti i progetti",
    "addon": "Componente aggiuntivo",
    "texture": "Pacchetto di texture",
    "world": "Mondo / Modello",
    "script": "Script / Utilità",
    "skin": "Pacchetto di skin"
  },
  "category": {
    "addon": "Componente aggiuntivo",
    "texture": "Pacchetto di texture",
    "world": "Mondo/Mappa",
    "script": "Script",
    "skin": "Skin"
  },
  "by": "di",
  "connectionError": "Impossibile connettersi al negozio online.",
  "connectionErrorDesc": "Impossibile raggiungere il servizio del negozio. Controlla la connessione di rete e riprova.",
  "noProjects": "Nessun progetto trovato",
  "noProjectsHint": "Prova a modificare i filtri o la ricerca.",
  "showingRange": "Progetti {{first}}–{{last}} di {{total}}",
  "backToBrowse": "Torna alla lista",
  "getPack": "Ottieni pacchetto",
  "tabs": {
    "description": "Descrizione",
    "gallery": "Galleria e media"
  },
  "noScreenshots": "Nessuno screenshot disponibile",
  "previousScreenshot": "Screenshot precedente",
  "nextScreenshot": "Screenshot successivo",
  "projectInfo": "Info progetto",
  "version": "Versione",
  "updated": "Aggiornato",
  "installs": "Installazioni",
  "status": "Stato",
  "verified": "Verificato",
  "getContent": "Ottieni contenuti",
  "downloadCurseforge": "Scarica da CurseForge",
  "downloadMcpedl": "Scarica da MCPEDL",
  "wiki": "Wiki / Documentazione",
  "sourceCode": "Codice sorgente",
  "loading": "Caricamento dei progetti...",
  "loadingDetails": "Caricamento dei dettagli del progetto...",
  "noDownloadLink": "Questo progetto non ha una pagina CurseForge da cui scaricare.",
  "noProjectsYet": "Il marketplace non ha ancora progetti da mostrare."
} satisfies TranslationTree;

export const auth = {
  "createAccount": "Crea il tuo account",
  "welcomeBack": "Bentornato",
  "signupSubtitle": "Unisciti a Tessaline per sincronizzare profilo e impostazioni.",
  "signinSubtitle": "Accedi per usare il tuo profilo e le impostazioni salvate.",
  "createAccountTab": "Crea account",
  "signInTab": "Accedi",
  "signUpWithGoogle": "Registrati con Google",
  "signUpWithXbox": "Registrati con Xbox",
  "signInWithGoogle": "Accedi con Google",
  "signInWithXbox": "Accedi con Xbox",
  "googleSignInBrowserOpened": "Si è aperta una finestra del browser per l'accesso con Google. Completa l'accesso lì, poi torna qui.",
  "googleSignInFailed": "Impossibile avviare l'accesso con Google.",
  "xboxSignInBrowserOpened": "Si è aperta una finestra del browser per l'accesso con Xbox. Completa l'accesso lì, poi torna qui.",
  "xboxSignInFailed": "Impossibile avviare l'accesso con Xbox.",
  "or": "oppure",
  "passwordHint": "Usa almeno 8 caratteri con una lettera e un numero.",
  "usernameHint": "3-24 caratteri: lettere, numeri, _, -",
  "checkingUsername": "Verifica della disponibilità del nome utente...",
  "checkingError": "Errore durante la verifica del nome utente. Riprova.",
  "usernameAvailable": "Il nome utente è disponibile.",
  "usernameTaken": "Questo nome utente è già in uso.",
  "accountCreated": "Account creato",
  "verificationSent": "Abbiamo inviato un'email di verifica a {{email}}. Puoi verificare inserendo il codice a 6 cifre qui sotto oppure facendo clic sul link nell'email.",
  "verificationOptions": "Scegli una delle opzioni qui sotto per verificare il tuo account.",
  "verificationCodeLabel": "Codice di verifica a 6 cifre",
  "verificationCodeHint": "Inserisci il codice dell'email di verifica.",
  "invalidVerificationCode": "Il codice di verifica deve avere esattamente 6 cifre.",
  "noPendingVerification": "Nessuna email di verifica in sospeso. Crea di nuovo il tuo account.",
  "enterVerificationCode": "Inserisci il codice di verifica a 6 cifre ricevuto via email.",
  "preferEmailLink": "Preferisci il link dell'email? Aprilo dalla tua casella di posta, poi continua qui.",
  "checkEmailTitle": "Controlla la tua email",
  "checkEmailLinkSent": "Abbiamo inviato un link di verifica a {{email}}. Aprilo, poi torna qui per completare l'accesso.",
  "checkEmailLinkSentNoAddress": "Abbiamo inviato un link di verifica alla tua email. Aprilo, poi torna qui per completare l'accesso.",
  "checkEmailAutoHint": "Tessaline controlla di nuovo quando torni in questa finestra. Non trovi l'email? Guarda nella cartella spam.",
  "forgotPassword": "Password dimenticata?",
  "forgotDesc": "Inserisci la tua email e ti invieremo un link per reimpostare la password.",
  "resetLinkSent": "Se un account usa {{email}}, gli abbiamo inviato un link per scegliere una nuova password. Aprilo, imposta la nuova password, poi accedi qui.",
  "forgotCodeDesc": "Un codice di verifica è stato inviato alla tua email. Inseriscilo qui sotto insieme alla nuova password.",
  "usernameEditHint": "Fai clic su Modifica per cambiare il nome utente.",
  "usernameUnchanged": "Il nome utente non è cambiato.",
  "passwordMustBeDifferent": "La nuova password deve essere diversa da quella attuale.",
  "checkInbox": "Cerca il codice di riautenticazione nella tua casella di posta.",
  "verifyEmailBanner": "Verifica il tuo indirizzo email per sbloccare tutte le funzioni.",
  "googleConnectedAs": "Connesso come {{email}}",
  "googleConnected": "Account Google connesso",
  "googleNotConnected": "Non connesso",
  "connectGoogle": "Connetti Google",
  "googleConnectBrowserOpened": "Si è aperta una finestra del browser per connettere Google. Completa la procedura lì, poi torna qui.",
  "googleConnectFailed": "Impossibile avviare il collegamento dell'account Google.",
  "xboxConnectedAs": "Connesso come {{email}}",
  "xboxConnected": "Account Xbox connesso",
  "xboxNotConnected": "Non connesso",
  "connectXbox": "Connetti Xbox",
  "xboxConnectBrowserOpened": "Si è aperta una finestra del browser per connettere Xbox. Completa la procedura lì, poi torna qui.",
  "xboxConnectFailed": "Impossibile avviare il collegamento dell'account Xbox."
} satisfies TranslationTree;

export const avatar = {
  "formatHint": "PNG, JPG, JPEG, WEBP · max 2 MB · ritagliata e ridimensionata a 512×512",
  "uploadCustom": "Carica un avatar personalizzato",
  "customAvatarAlt": "Avatar personalizzato",
  "custom": "Personalizzato",
  "avatarAlt": "Immagine del profilo"
} satisfies TranslationTree;

export const section = {
  "profile": "Profilo",
  "security": "Sicurezza",
  "avatar": "Immagine del profilo",
  "avatarDesc": "Usa un avatar integrato o carica una tua immagine del profilo",
  "identity": "Identità",
  "privacy": "Riservatezza",
  "changePassword": "Cambia password",
  "changePasswordDesc": "Inserisci la password attuale, scegline una nuova, poi conferma con un codice via email",
  "accountEmail": "Email dell'account",
  "accountEmailDesc": "L'indirizzo email collegato a questo account",
  "googleAccount": "Account Google",
  "googleAccountDesc": "Collega un account Google per accedere più rapidamente",
  "xboxAccount": "Account Xbox",
  "xboxAccountDesc": "Collega un account Xbox per accedere più rapidamente"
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
