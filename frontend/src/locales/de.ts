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
        "keepAppOpen": "Bitte lass die App einen Moment geöffnet.",
        "checkingBackup": "Die gewählte Sicherung wird vor der Wiederherstellung geprüft.",
        "cleaningUpRestore": "Die Wiederherstellung wird aufgeräumt und abgeschlossen.",
        "countOf": "{{completed}} von {{total}}",
        "lookingForChanges": "Es wird nach Änderungen gesucht.",
        "puttingFilesBack": "Deine Dateien werden an ihren Platz zurückgelegt.",
        "restoringFiles": "Dateien werden wiederhergestellt: {{countText}}",
        "scanning": "Elemente werden durchsucht: {{countText}}",
        "sendingChanges": "Geänderte Dateien werden in die Cloud gesendet.",
        "uploadingFiles": "Dateien werden hochgeladen: {{countText}}",
        "wrappingUp": "Abschluss und Speichern des Endstands.",
        "writingSnapshot": "Die Angaben zur Sicherungsversion werden geschrieben."
      },
      "title": "Cloud-Sicherung",
      "description": "Sichere deine Welten, Pakete und Skins in deinem eigenen Cloud-Speicher.",
      "unavailableTitle": "Cloud-Sicherung ist nicht verfügbar",
      "health": {
        "reconnect": {
          "title": "Verbinde {{provider}} erneut, um weiter zu sichern",
          "desc": "Der Zugriff auf dein {{provider}}-Konto ist abgelaufen oder wurde entfernt. Deine vorhandenen Sicherungen sind sicher. Verbinde einmal neu, und alle angemeldeten Geräte können es wieder nutzen."
        },
        "off": {
          "title": "Die Cloud-Sicherung ist ausgeschaltet",
          "desc": "Es wird nichts Neues gesichert. Deine vorhandenen Sicherungen bleiben in {{provider}}."
        },
        "quota": {
          "title": "Dein {{provider}}-Speicher ist voll",
          "desc": "Die letzte Sicherung konnte nicht gespeichert werden. Schaffe Platz in {{provider}}, sichere weniger oder behalte weniger Sicherungspunkte, und versuche es dann erneut."
        },
        "restoreAvailable": {
          "title": "Sicherungen gefunden, die nicht auf diesem PC sind",
          "desc": "Dein {{provider}} enthält Welten oder Pakete, die hier fehlen. Stelle sie wieder her, um sie zurückzuholen."
        },
        "failing": {
          "title": "Die letzte Sicherung wurde nicht abgeschlossen",
          "desc": "Grund: {{error}}",
          "retry": "Wir versuchen es {{when}} erneut."
        },
        "firstBackup": {
          "title": "Bereit für deine erste Sicherung",
          "desc": "Prüfe unten, was gesichert wird, und starte dann deine erste Sicherung. Bei großen Welten kann die erste eine Weile dauern."
        },
        "stale": {
          "title": "Deine letzte Sicherung war {{time}}",
          "desc": "Seit einer Weile wurde nichts gesichert. Lass die App zur Sicherungszeit geöffnet oder sichere jetzt."
        },
        "protected": {
          "title": "Deine Inhalte sind gesichert",
          "desc": "Letzte Sicherung {{time}}, gespeichert in {{provider}}.",
          "descNoDate": "Gespeichert in {{provider}}."
        },
        "catchUpNote": "Ist die App zu dieser Zeit geschlossen, läuft die Sicherung beim nächsten Start.",
        "factItems": "Elemente in der Sicherung",
        "factLast": "Letzte Sicherung",
        "factNext": "Nächste Sicherung",
        "factPoints": "Sicherungspunkte",
        "minecraftBlocksBackup": "Schließe Minecraft, um zu sichern. Eine Sicherung bei geöffnetem Spiel könnte eine halb geschriebene Welt speichern.",
        "minecraftOpen": "Minecraft ist geöffnet. Sicherungen warten, bis du es schließt.",
        "never": "Nie",
        "nextManual": "Nur wenn du „Jetzt sichern“ wählst",
        "nextStartup": "Beim Start der App",
        "retryAt": "Neuer Versuch {{when}}",
        "startFirstBackup": "Erste Sicherung starten",
        "turnOn": "Cloud-Sicherung einschalten",
        "whenOn": "{{day}} um {{time}}",
        "whenToday": "heute um {{time}}",
        "whenTomorrow": "morgen um {{time}}"
      },
      "backupNow": "Jetzt sichern",
      "backupVersions": "Gespeicherte Sicherungspunkte",
      "connected": "{{provider}} verbunden.",
      "connectedWithEmail": "{{provider}} verbunden ({{email}}).",
      "connection": "Verbindung",
      "dismiss": "Ausblenden",
      "enableByos": "Cloud-Sicherung aktivieren",
      "saved": "Gespeichert",
      "storageCalculating": "Von dieser App belegter Sicherungsspeicher: wird berechnet...",
      "storageProvider": "Speicheranbieter",
      "storageUnavailable": "Von dieser App belegter Sicherungsspeicher: nicht verfügbar.",
      "storageUsed": "Von dieser App belegter Sicherungsspeicher: {{bytes}}{{updating}}",
      "switchProviderDesc": "Sicherungen gehen immer an einen Anbieter. Ein Wechsel gilt auf allen angemeldeten Geräten.",
      "turnOffDesc": "Ausgeschaltet wird nichts Neues gesichert. Deine vorhandenen Sicherungen bleiben erhalten.",
      "whatToBackup": "Was gesichert wird",
      "whatToBackupDesc": "Wähle, welche Arten von Inhalten und welche Elemente in deine Sicherungen kommen.",
      "scopeKeepNote": "Ein abgewählter Typ wird nicht mehr neu gesichert. Bereits gesicherte Kopien bleiben, bis sie auslaufen.",
      "retentionOptions": {
        "5": "5 Sicherungspunkte (wenig Cloud-Speicher)",
        "10": "10 Sicherungspunkte (empfohlen)",
        "15": "15 Sicherungspunkte (längster Verlauf)"
      },
      "retentionOptionsCustom_one": "{{count}} Sicherungspunkt",
      "retentionOptionsCustom_other": "{{count}} Sicherungspunkte",
      "retentionSpan": {
        "days_one": "Mit täglichen Sicherungen kannst du mindestens {{count}} Tag zurückgehen. Tage ohne Änderungen verbrauchen keinen Sicherungspunkt.",
        "days_other": "Mit täglichen Sicherungen kannst du mindestens {{count}} Tage zurückgehen. Tage ohne Änderungen verbrauchen keinen Sicherungspunkt.",
        "weeks_one": "Mit wöchentlichen Sicherungen kannst du mindestens {{count}} Woche zurückgehen. Wochen ohne Änderungen verbrauchen keinen Sicherungspunkt.",
        "weeks_other": "Mit wöchentlichen Sicherungen kannst du mindestens {{count}} Wochen zurückgehen. Wochen ohne Änderungen verbrauchen keinen Sicherungspunkt.",
        "untimed": "Jede Sicherung, die Änderungen findet, verbraucht einen Sicherungspunkt. Ist die Grenze erreicht, wird der älteste entfernt."
      },
      "account": {
        "resolving": "Deine Kontoverbindung wird geladen…",
        "unavailable": "Der Verbindungsdienst ist nicht erreichbar. Deine Sicherungen sind sicher; wir versuchen es erneut.",
        "migration_conflict": "Dieses Gerät hat eine andere Cloud-Verbindung. Wähle, welche verwendet werden soll.",
        "legacy_owner_required": "Bestätige, dass die gespeicherte Verbindung dieses Geräts zu deinem Konto gehört.",
        "disconnect_pending": "Das Trennen steht aus und wird wiederholt, sobald du online bist.",
        "description": "Deine Speicherverbindung wird in deinem Konto gespeichert, damit alle angemeldeten Geräte sie nutzen können.",
        "reconnect": "{{provider}} erneut verbinden",
        "replace": "Kontoverbindung ersetzen",
        "replaceConfirm": "Die Verbindung auf allen Geräten durch die Verbindung dieses Geräts ersetzen? Vorhandene Sicherungen bleiben erhalten.",
        "retryDisconnect": "Trennen wiederholen",
        "saved": "Deine Verbindung ist sicher in deinem Konto gespeichert.",
        "useAccount": "Kontoverbindung verwenden",
        "associate": "In diesem Konto speichern"
      },
      "setup": {
        "title": "Sichere deine Welten und Pakete",
        "desc": "Tessaline speichert Kopien deiner Welten, Pakete und Skins in deinem eigenen Google Drive oder Dropbox. Die Dateien bleiben in deinem Speicher, und du kannst sie auf diesem oder einem anderen PC wiederherstellen.",
        "step1": "Speicher verbinden",
        "step2": "Auswählen, was gesichert wird",
        "step3": "Erste Sicherung starten",
        "connectHint": "Verbinden und anmelden"
      },
      "itemScope": {
        "modeLabel": "Zu sichernde Elemente",
        "everything": "Alle Elemente der angehakten Typen",
        "everythingDesc": "Neue Elemente dieser Typen werden automatisch gesichert. Einzelne Elemente kannst du trotzdem auslassen.",
        "chosen": "Nur von mir gewählte Elemente sichern",
        "chosenDesc": "Nur die Elemente, die du auswählst. Neue Elemente werden erst gesichert, wenn du sie hinzufügst.",
        "skippedTitle": "Ausgelassene Elemente",
        "skippedCount": "Ausgelassen: {{count}}",
        "skippedNone": "Nichts wird ausgelassen.",
        "includedCount": "Einzeln eingeschaltet: {{count}}",
        "chooseSkipped": "Auszulassende Elemente wählen",
        "chosenTitle": "Gewählte Elemente",
        "chosenCount": "Gewählt: {{count}}",
        "chosenNone": "Noch nichts gewählt, daher wird nichts gesichert.",
        "chooseItems": "Elemente wählen",
        "typesLabel": "Zu sichernde Typen",
        "typesLockedNote": "Die Typen gelten, wenn alle Elemente gesichert werden. Mit gewählten Elementen wird nur deine Auswahl gesichert.",
        "localNote": "Welche Elemente du wählst oder auslässt, wird nur auf diesem PC gespeichert.",
        "saveFailed": "Die Einstellung konnte nicht gespeichert werden.",
        "picker": {
          "titleSkip": "Auszulassende Elemente wählen",
          "titleChoose": "Zu sichernde Elemente wählen",
          "descSkip": "Hake alles an, was nicht in deine Sicherungen soll. Alles andere wird gesichert, auch später hinzugefügte Elemente.",
          "descChoose": "Nur angehakte Elemente werden gesichert. Später hinzugefügte Elemente werden erst gesichert, wenn du sie hier anhakst.",
          "dev": "Entwicklung",
          "empty": "Auf diesem PC wurden keine Welten, Pakete oder Skins gefunden.",
          "keepNote": "Bereits gesicherte Kopien ausgelassener Elemente bleiben, bis sie aus deinen Sicherungspunkten auslaufen.",
          "loadFailed": "Die Elemente auf diesem PC konnten nicht aufgelistet werden: {{error}}",
          "loading": "Deine Welten, Pakete und Skins werden gesucht…",
          "needOne": "Hake mindestens ein Element an.",
          "noMatches": "Keine Elemente passen zu deiner Suche.",
          "search": "Nach Namen suchen",
          "skipNone": "Nichts ausgelassen. Alle {{total}} Elemente werden gesichert.",
          "skipSummary": "{{count}} von {{total}} ausgelassen",
          "skippedTag": "Ausgelassen",
          "summary": "Wird gesichert: {{count}} von {{total}}",
          "filter": {
            "all": "Alle",
            "worlds": "Welten",
            "addons": "Add-ons",
            "resource": "Ressourcen",
            "behavior": "Verhalten",
            "skins": "Skins"
          }
        }
      },
      "progress": {
        "backupInProgress": "Sicherung läuft",
        "checkingFiles": "Deine Dateien werden geprüft",
        "finishingBackup": "Sicherung wird abgeschlossen",
        "finishingRestore": "Wiederherstellung wird abgeschlossen",
        "preparingRestore": "Wiederherstellung wird vorbereitet",
        "restoreInProgress": "Wiederherstellung läuft",
        "restoring": "Deine Dateien werden wiederhergestellt",
        "saving": "Deine Sicherung wird gespeichert",
        "uploading": "Geänderte Dateien werden hochgeladen",
        "workingOnBackup": "Deine Sicherung wird bearbeitet"
      },
      "schedule": {
        "title": "Zeitplan und Verlauf",
        "desc": "Wann Sicherungen laufen und wie viele Sicherungspunkte behalten werden.",
        "label": "Zeitplan",
        "manualOnly": "Nur manuell",
        "daily": "Täglich",
        "weekly": "Wöchentlich",
        "startupOnly": "Nur beim Start",
        "dailyBackupTime": "Tägliche Sicherungszeit",
        "weeklyBackupDay": "Wöchentlicher Sicherungstag",
        "weeklyBackupTime": "Wöchentliche Sicherungszeit"
      },
      "scope": {
        "worlds": "Welten",
        "resourcePacks": "Ressourcenpakete",
        "behaviorPacks": "Verhaltenspakete",
        "skins": "Skins",
        "includeDevPacks": "Entwicklungspakete einbeziehen"
      },
      "recovery": {
        "title": "Wiederherstellungscenter",
        "restoreFromBackup": "Aus Sicherung wiederherstellen",
        "refreshList": "Liste aktualisieren",
        "restoreEverything": "Alles wiederherstellen",
        "restoreEverythingDesc": "Jedes gesicherte Element zurückholen, das auf diesem PC fehlt oder veraltet ist",
        "restoreSelected_one": "Auswahl wiederherstellen ({{count}})",
        "restoreSelected_other": "Auswahl wiederherstellen ({{count}})",
        "searchPlaceholder": "Nach Namen suchen...",
        "clearSearch": "Suche leeren",
        "filterAll": "Alle Inhalte",
        "filterWorlds": "Welten",
        "filterResourcePacks": "Ressourcenpakete",
        "filterBehaviorPacks": "Verhaltenspakete",
        "filterSkins": "Skin-Pakete",
        "sortLabel": "Sortieren nach",
        "sortRecent": "Zuletzt gesichert",
        "sortName": "Name (A–Z)",
        "sortVersions": "Anzahl der Versionen",
        "savedItems": "Gesicherte Elemente",
        "selectAllShown": "Alle angezeigten Elemente auswählen",
        "selectedCount_one": "{{count}} ausgewählt",
        "selectedCount_other": "{{count}} ausgewählt",
        "itemCount_one": "Elemente: {{count}}",
        "itemCount_other": "Elemente: {{count}}",
        "selectItem": "{{name}} auswählen",
        "versionCount_one": "{{count}} Version",
        "versionCount_other": "{{count}} Versionen",
        "lastBackup": "Letzte Sicherung: {{date}}",
        "versionTimeline": "Sicherungsversionen",
        "latestVersion": "Neueste",
        "changedFilesCount_one": "Geänderte Dateien: {{count}}",
        "changedFilesCount_other": "Geänderte Dateien: {{count}}",
        "restoreToMinecraft": "In Minecraft wiederherstellen",
        "inProgress": "Wiederherstellung läuft",
        "preparing": "Wiederherstellung wird vorbereitet",
        "noItemSelected": "Wähle ein Element aus der Liste, um seinen Versionsverlauf und die Wiederherstellungsoptionen zu sehen.",
        "noMatchingItems": "Keine Elemente passen zu deinem Filter oder deiner Suche.",
        "noSavedItems": "Noch keine Sicherungsversionen vorhanden. Führe zuerst eine Sicherung aus und komm dann hierher zurück, um gesicherte Elemente anzusehen oder später wiederherzustellen.",
        "noSavedItemsYet": "Noch keine gesicherten Elemente",
        "itemTypeWorld": "Welt",
        "itemTypeResource": "Ressourcenpaket",
        "itemTypeBehavior": "Verhaltenspaket",
        "itemTypeSkin": "Skin-Paket",
        "itemFallback": "Element",
        "statusModifiedLocally": "Lokal geändert",
        "statusNotOnDevice": "Derzeit nicht installiert",
        "statusNewerInCloud": "Neuere Version in der Cloud",
        "statusInSync": "Alles ist synchron",
        "descModifiedLocallyWorld": "Deine Welt auf diesem PC weicht von dieser Sicherung ab. Bevor sich etwas ändert, entscheidest du, ob sie als separate Kopie wiederhergestellt oder ersetzt wird.",
        "descModifiedLocallyItem": "Die Kopie auf diesem PC weicht von dieser Sicherung ab. Bevor sich etwas ändert, entscheidest du, ob sie behalten oder ersetzt wird.",
        "descNotOnDevice": "Dieses Element ist in deiner Sicherung gespeichert, fehlt aber in Minecraft. Stelle es wieder her, um es zu installieren.",
        "descNewerInCloud": "Diese Sicherungsversion enthält Änderungen, die lokal nicht übernommen sind. Stelle sie wieder her, um zu aktualisieren.",
        "descInSync": "Deine lokalen Dateien stimmen mit diesem Sicherungsstand überein. Keine Wiederherstellung nötig.",
        "everythingInSync": "Alles ist synchron",
        "exportAsWorld": "Als .mcworld exportieren",
        "exportAsPack": "Als .mcpack exportieren",
        "exportSuccess": "{{name}} erfolgreich exportiert",
        "exportFailed": "Export fehlgeschlagen: {{error}}",
        "missingContentBanner": "Einige gesicherte Elemente sind nicht auf diesem PC. Stelle alles wieder her, um sie zurückzuholen, oder wähle unten Elemente aus.",
        "minecraftBlocksRestore": "Schließe Minecraft, um wiederherzustellen. Eine Wiederherstellung bei geöffnetem Spiel könnte deine Welten beschädigen.",
        "started": "Wiederherstellung gestartet",
        "done": "Wiederherstellung abgeschlossen.",
        "copyNote": "Als Kopie wiederhergestellte Welten erscheinen in deiner Weltenliste mit „(Restored\" und dem Datum hinter ihrem Namen.",
        "partial": "Wiederherstellung beendet, aber einige Dateien konnten nicht wiederhergestellt werden. Versuche es erneut oder stelle diese Elemente einzeln wieder her.",
        "selectVersion": "Bitte wähle vor dem Wiederherstellen eine Sicherungsversion.",
        "selectItemFirst": "Bitte wähle mindestens ein Element zum Wiederherstellen.",
        "chooseVersion": "Wähle die Sicherungsversion",
        "loadFailed": "Sicherungsversionen konnten nicht geladen werden: {{error}}",
        "confirm": {
          "recoverAllTitle": "Alle Elemente wiederherstellen",
          "restoreSelectedTitle_one": "Ausgewählte Elemente wiederherstellen ({{count}})",
          "restoreSelectedTitle_other": "Ausgewählte Elemente wiederherstellen ({{count}})",
          "restoringFrom": "Wiederherstellung aller Elemente aus:",
          "snapshotLabel": "Sicherungspunkt",
          "changedFiles_one": "{{count}} geänderte Datei",
          "changedFiles_other": "{{count}} geänderte Dateien",
          "restoreFromSummary": "Prüfe vor dem Wiederherstellen, was sich auf diesem PC ändert.",
          "statInSync": "Synchron",
          "statToRestore": "Wiederherzustellen",
          "statConflicts": "Konflikte",
          "noConflicts": "Dadurch werden {{missing}} fehlende Element(e) wiederhergestellt und {{pending}} Element(e) aus deiner Sicherung aktualisiert. Bereits aktuelle Elemente bleiben unverändert.",
          "hasConflicts_one": "{{count}} Element hat lokale Änderungen, die von der Sicherung abweichen.",
          "hasConflicts_other": "{{count}} Elemente haben lokale Änderungen, die von der Sicherung abweichen.",
          "policyTitle": "Regel zur Konfliktlösung",
          "policySafe": "Sicherer Modus (empfohlen)",
          "policySafeDesc": "Welten mit Konflikten als neue Kopien wiederherstellen und lokale Pakete/Skins behalten. Keine vorhandene lokale Arbeit wird überschrieben.",
          "policySkip": "Elemente mit Konflikten überspringen",
          "policySkipDesc": "Nur fehlende Elemente wiederherstellen. Alle lokal geänderten Welten, Pakete und Skins bleiben unberührt.",
          "policyCustom": "Jedes Element prüfen",
          "policyCustomDesc": "Die Konfliktlösung Element für Element öffnen und für jedes Element mit Konflikt selbst entscheiden.",
          "policyOverwrite": "Alle lokalen Änderungen überschreiben",
          "policyOverwriteDesc": "Alle lokalen Dateien durch Sicherungsversionen ersetzen. Achtung: Nicht gesicherte lokale Änderungen gehen verloren.",
          "proceed": "Wiederherstellung fortsetzen",
          "selectedNotInSnapshot_one": "{{count}} ausgewähltes Element ist nicht in diesem Sicherungspunkt und wird nicht wiederhergestellt. Wähle oben einen anderen Sicherungspunkt oder stelle es aus seinem eigenen Versionsverlauf wieder her.",
          "selectedNotInSnapshot_other": "{{count}} ausgewählte Elemente sind nicht in diesem Sicherungspunkt und werden nicht wiederhergestellt. Wähle oben einen anderen Sicherungspunkt oder stelle sie aus ihrem eigenen Versionsverlauf wieder her."
        },
        "conflicts": {
          "title": "Wiederherstellungskonflikte lösen",
          "desc": "Wähle vor dem Wiederherstellen, wie Konflikte gelöst werden.",
          "filesCount_one": "{{count}} Datei mit Konflikt gefunden",
          "filesCount_other": "{{count}} Dateien mit Konflikt gefunden",
          "restoreAsCopy": "Als neue Kopie wiederherstellen (sichere Voreinstellung)",
          "restoreAsCopyDesc": "Stellt eine separate Kopie der Welt her, sodass deine aktuelle lokale Welt sicher und unberührt bleibt.",
          "overwriteLocal": "Lokale Welt überschreiben",
          "overwriteLocalDesc": "Ersetzt die lokale Welt vollständig durch die Sicherungsversion.",
          "overwriteLocalPack": "Lokales Paket überschreiben",
          "overwriteLocalPackDesc": "Ersetzt die lokalen Paketdateien vollständig durch die Sicherungsversion.",
          "overwriteLocalSkin": "Lokalen Skin überschreiben",
          "overwriteLocalSkinDesc": "Ersetzt den lokalen Skin vollständig durch die Sicherungsversion.",
          "skip": "Überspringen",
          "skipDesc": "Die aktuelle lokale Welt behalten und ihre Wiederherstellung überspringen.",
          "skipPack": "Paket überspringen",
          "skipPackDesc": "Das aktuelle lokale Paket behalten und seine Wiederherstellung überspringen.",
          "skipSkin": "Skin überspringen",
          "skipSkinDesc": "Den aktuellen lokalen Skin behalten und seine Wiederherstellung überspringen.",
          "apply": "Anwenden und wiederherstellen"
        }
      },
      "toggle": {
        "title": "In Cloud-Sicherung aufnehmen",
        "hint": "Lege fest, ob die Cloud-Sicherung dieses Element enthält. Das hat Vorrang vor den Typ-Einstellungen.",
        "never": "Noch nicht gesichert",
        "backedUp": "Gesichert {{when}}",
        "outdated": "Änderungen nicht gesichert · letzte Sicherung {{when}}",
        "versionHistory": "Versionsverlauf",
        "versionHistoryHint": "Ältere gesicherte Versionen ansehen und wiederherstellen",
        "saveFailed": "Die Einstellung konnte nicht gespeichert werden."
      }
    },
    "accountTitle": "Konto",
    "accountDesc": "Dein Konto hält Profile und Einstellungen auf all deinen Geräten auf demselben Stand.",
    "accountUnavailableTitle": "Konten sind nicht verfügbar",
    "signedInAs": "Angemeldet als {{name}}",
    "notSignedIn": "Nicht angemeldet",
    "manageAccount": "Konto verwalten",
    "syncMetadataTitle": "Cloud-Synchronisierung (nur Metadaten)",
    "syncUnavailableTitle": "Cloud-Synchronisierung ist nicht verfügbar",
    "sync": "Cloud-Synchronisierung",
    "syncDesc": "Synchronisiert Add-on-Profile und Paket-Metadaten automatisch mit deinem Cloud-Konto und lädt beim Start der App die neuesten Cloud-Daten.",
    "signInToEnable": "Melde dich an, um diese Funktion zu nutzen.",
    "statusOnline": "Cloud-Status: Online",
    "statusDisabled": "Cloud-Status: Deaktiviert",
    "uploading_one": "Lade {{count}} ausstehende Änderung hoch",
    "uploading_other": "Lade {{count}} ausstehende Änderungen hoch",
    "lastSynced": "Zuletzt synchronisiert: {{date}}",
    "syncProfiles": "Add-on-Profile synchronisieren",
    "syncProfilesDesc": "Sichert und synchronisiert deine Add-on-Profile in der Cloud.",
    "syncPacks": "Pakete synchronisieren",
    "syncPacksDesc": "Sichert und synchronisiert Paket-Metadaten in der Cloud (Add-ons, Ressourcenpakete und Verhaltenspakete).",
    "syncFrequency": "Synchronisierungshäufigkeit",
    "syncFrequencyDesc": "Wähle, wann die App deine Daten mit der Cloud abgleicht. Alle Intervalle synchronisieren auch beim Start der App.",
    "syncTrigger": {
      "onEachEdit": "Bei jeder Änderung",
      "onStartupOnly": "Nur beim Start",
      "every15m": "Alle 15 Minuten",
      "every30m": "Alle 30 Minuten",
      "every1h": "Jede Stunde",
      "every2h": "Alle 2 Stunden"
    },
    "gate": {
      "title": "Melde dich an, um die Cloud zu nutzen",
      "description": "Melde dich bei deinem Tessaline-Konto an, um Add-on-Profile und Paket-Metadaten geräteübergreifend zu synchronisieren und Cloud-Sicherungen einzurichten.",
      "signInButton": "Anmelden"
    }
  },
  "language": {
    "fallbackMessage": "Übersetzungsdatei nicht gefunden, Englisch wird verwendet",
    "failedChange": "Sprache konnte nicht geändert werden",
    "title": "Sprache",
    "description": "Die Sprache der Oberfläche. Texte aus Paketen und Welten behalten ihre eigene Sprache.",
    "systemOption": "Systemsprache",
    "note": "Meldungen aus den Dateien des Spiels werden unverändert angezeigt."
  },
  "title": "Einstellungen",
  "subtitle": "Richte Tessaline so ein, wie es dir gefällt",
  "notAvailableInBuild": "Dieser Teil der Anwendung ist in dieser Version noch nicht verfügbar.",
  "tabs": {
    "appearance": "Darstellung",
    "installation": "Installation",
    "skinEditor": "Skin-Editor",
    "updates": "Updates",
    "cloud": "Cloud",
    "directories": "Verzeichnisse",
    "language": "Sprache",
    "about": "Über"
  },
  "appearance": {
    "title": "Darstellung",
    "description": "Lege fest, wie die Oberfläche aussieht. Änderungen gelten sofort.",
    "interfaceStyle": "Oberflächenstil",
    "interfaceStyleDesc": "Das Gesamtbild der Anwendung.",
    "workshop": "Werkstatt",
    "classic": "Klassisch",
    "bedrock": "Bedrock",
    "accentColor": "Akzentfarbe",
    "accentColorDesc": "Für Hervorhebungen, Schaltflächen und Auswahlen im aktuellen Stil.",
    "accentOptions": {
      "green": "Grün",
      "brown": "Braun",
      "blue": "Blau",
      "red": "Rot",
      "violet": "Violett"
    },
    "colorMode": "Farbmodus",
    "colorModeDesc": "Dem System folgen oder immer dunkle oder helle Farben verwenden.",
    "colorModeOptions": {
      "system": "System",
      "dark": "Dunkel",
      "light": "Hell"
    },
    "interfaceSize": "Oberflächengröße",
    "interfaceSizeDesc": "Macht Text und Bedienelemente kleiner oder größer.",
    "interfaceSizeNames": {
      "compact": "Kompakt",
      "default": "Standard",
      "comfortable": "Komfortabel"
    },
    "interfaceSizeReset": "Zurücksetzen",
    "interfaceSizeError": "Die Oberflächengröße konnte nicht geändert werden.",
    "emberCompanion": "Ember, die Katze",
    "emberCompanionDesc": "Eine kleine Katze, die im Bedrock-Stil wohnt. Sie erkundet die App, macht Nickerchen, spielt und reagiert auf das, was du tust. Streichle sie, stups sie an oder heb sie hoch.",
    "holidayDecorations": "Feiertagsdekoration",
    "holidayDecorationsDesc": "Schnee auf der Titelleiste und dem Marketplace-Knopf zu den Winterfeiertagen, dazu eine festliche Mütze für Ember. Zu sehen vom 1. Dezember bis 6. Januar."
  },
  "installation": {
    "title": "Installation",
    "description": "Was beim Installieren von Paketen, Add-ons und Welten geschieht.",
    "moveSourceToTrash": {
      "label": "Installierte Dateien in den Papierkorb verschieben",
      "description": "Nach einer erfolgreichen Installation werden die Quelldateien in den Papierkorb verschoben."
    },
    "downgradeBehavior": "Ältere Versionen",
    "downgradeBehaviorDesc": "Was geschehen soll, wenn eine Installation ein Paket durch eine ältere Version ersetzen würde.",
    "downgradeBehaviorOptions": {
      "ask": "Jedes Mal fragen",
      "allow": "Immer erlauben"
    },
    "historyRetention": "Installationsprotokoll",
    "historyRetentionDesc": "Wie viele Installationen das Protokoll auf der Installieren-Seite aufbewahrt.",
    "historyRetentionOptions": {
      "10": "10 Einträge",
      "25": "25 Einträge",
      "50": "50 Einträge",
      "100": "100 Einträge",
      "200": "200 Einträge"
    },
    "historyRetentionCustom": "{{count}} Einträge"
  },
  "skinEditor": {
    "title": "Skin-Editor",
    "description": "Voreinstellungen für den Skin-Editor auf der Skins-Seite.",
    "canvasSection": "Zeichenfläche",
    "editingSection": "Bearbeiten",
    "recentSection": "Zuletzt verwendet",
    "defaultView": "Standardansicht",
    "defaultViewDesc": "Die Ansicht, in der sich der Editor öffnet.",
    "defaultViewOptions": {
      "2d": "Textur",
      "3d": "Modell"
    },
    "showGrid": "Pixelraster",
    "showGridDesc": "Zeigt das Raster auf der Textur, wenn sich der Editor öffnet.",
    "gridColor": "Rasterfarbe",
    "gridColorOptions": {
      "white": "Weiß",
      "black": "Schwarz"
    },
    "gridStyle": "Rasterstärke",
    "gridStyleOptions": {
      "subtle": "Dezent",
      "normal": "Normal",
      "strong": "Kräftig"
    },
    "canvasTheme": "Hintergrund der Zeichenfläche",
    "canvasThemeDesc": "Das Schachbrettmuster hinter transparenten Pixeln.",
    "canvasThemeOptions": {
      "light": "Hell",
      "dark": "Dunkel"
    },
    "previewBackground": "Vorschauhintergrund",
    "previewBackgroundOptions": {
      "transparent": "Transparent",
      "dark": "Dunkel",
      "light": "Hell"
    },
    "historyLimit": "Rückgängig-Verlauf",
    "historyLimitDesc": "Wie viele Schritte du pro Skin rückgängig machen kannst.",
    "historySteps": "{{count}} Schritte",
    "autosaveDelay": "Automatisch speichern",
    "autosaveDelayDesc": "Wie schnell deine Arbeit nach einer Änderung gespeichert wird.",
    "autosaveDelayOptions": {
      "fast": "Schnell",
      "normal": "Normal",
      "relaxed": "Gemächlich"
    },
    "recentSkinsLimit": "Letzte Skins",
    "recentSkinsLimitDesc": "Wie viele zuletzt geöffnete Skins sich der Editor merkt.",
    "recentSkinsCount": "{{count}} Skins",
    "clearRecent": "Verlaufslisten leeren",
    "clearRecentDesc": "Vergisst die zuletzt geöffneten Skins oder die zuletzt verwendeten Farben.",
    "clearRecentSkins": "Skins leeren",
    "clearRecentColors": "Farben leeren",
    "recentSkinsCleared": "Letzte Skins geleert",
    "recentColorsCleared": "Letzte Farben geleert",
    "reset": "Voreinstellungen zurücksetzen",
    "resetDesc": "Setzt jede Einstellung des Skin-Editors auf ihren Standardwert zurück.",
    "resetButton": "Auf Standard zurücksetzen",
    "resetDone": "Einstellungen des Skin-Editors zurückgesetzt",
    "saveFailed": "Die Einstellung des Skin-Editors konnte nicht gespeichert werden. Bitte versuche es erneut."
  },
  "updates": {
    "title": "Aktualisierungen",
    "description": "Wie Tessaline sich selbst aktuell hält.",
    "autoDownload": "Updates automatisch herunterladen",
    "autoDownloadDesc": "Neue Versionen werden im Hintergrund geladen und installiert, wann du es möchtest.",
    "autoDownloadOpts": {
      "on": "Ein",
      "off": "Aus"
    }
  },
  "directories": {
    "title": "Spielverzeichnisse",
    "description": "Die Minecraft-Ordner, deren Pakete und Welten Tessaline anzeigt.",
    "warning": "Ändere diese Ordner nur, wenn Minecraft seine Daten woanders ablegt. Inhalte in Ordnern, die nicht mehr aufgeführt sind, werden nicht angezeigt.",
    "primary": "Primär",
    "shared": "Gemeinsam",
    "profile": "Profil",
    "loading": "Verzeichnisse werden geladen...",
    "none": "Kein Spielordner gefunden.",
    "open": "Ordner öffnen",
    "change": "Ändern",
    "chooseFolder": "Ordner auswählen",
    "remove": "Entfernen",
    "removeNamed": "{{path}} entfernen",
    "addFolders": "Ordner hinzufügen",
    "resetToDefault": "Auf Standard zurücksetzen",
    "unavailableTitle": "Spielordner sind nicht verfügbar"
  },
  "about": {
    "title": "Über",
    "version": "Version {{version}}",
    "description": "Tessaline verwaltet die Pakete, Add-ons, Welten und Skins von Minecraft: Bedrock Edition auf diesem Computer.",
    "changelog": "Änderungsprotokoll",
    "community": "Gemeinschaft",
    "legal": "Rechtliches",
    "read": "Lesen",
    "feedback": {
      "title": "Feedback geben",
      "description": "Sag uns, was gut funktioniert und was besser sein könnte. Es dauert weniger als eine Minute.",
      "openButton": "Feedback senden",
      "formTitle": "Teile dein Feedback",
      "formDescription": "Bewerte deine Erfahrung und füge optional einen Kommentar hinzu.",
      "ratingPrompt": "Wie würdest du Tessaline bewerten?",
      "starLabel_one": "{{count}} Stern",
      "starLabel_other": "{{count}} Sterne",
      "commentLabel": "Weitere Anmerkungen (optional)",
      "commentPlaceholder": "Was dir gefallen hat, was nicht, oder was du dir als Nächstes wünschst...",
      "counter": "{{count}} / 1200",
      "submit": "Feedback absenden",
      "chooseRating": "Bitte wähle vor dem Absenden eine Sternebewertung.",
      "thanks": "Danke für dein Feedback!",
      "error": "Fehler: {{error}}"
    },
    "discord": "Discord-Community",
    "discordDesc": "Komm auf unseren Community-Server, um Kreationen zu teilen, Hilfe zu bekommen und über neue Funktionen informiert zu bleiben.",
    "joinDiscord": "Discord beitreten",
    "kofi": "Das Projekt unterstützen",
    "kofiDesc": "Tessaline entsteht in der Freizeit. Eine kleine Spende hilft, es am Laufen zu halten.",
    "supportButton": "Spenden",
    "privacyPolicy": "Datenschutzerklärung",
    "privacyPolicyDesc": "Was Tessaline speichert und sendet, und warum.",
    "terms": "Nutzungsbedingungen",
    "termsDesc": "Die Bedingungen für die Nutzung von Tessaline und seinen Online-Diensten."
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Wird geladen...",
  "cancel": "Abbrechen",
  "selectAll": "Alle auswählen",
  "deselectAll": "Auswahl aufheben",
  "close": "Schließen",
  "saving": "Wird gespeichert...",
  "enabled": "Aktiviert",
  "disabled": "Deaktiviert",
  "signIn": "Anmelden",
  "refresh": "Aktualisieren",
  "select": "Auswählen",
  "clear": "Leeren",
  "dismiss": "Verwerfen",
  "delete": "Löschen",
  "tryAgain": "Erneut versuchen",
  "peekInside": "Inhalt ansehen",
  "openFolder": "Ordner öffnen",
  "prev": "Zurück",
  "next": "Weiter",
  "showingRange": "{{first}}–{{last}} von {{total}}",
  "failedDismissCloudMetadata": "Cloud-Metadaten konnten nicht verworfen werden: {{error}}",
  "exportedFailed": "Exportiert: {{exported}}, fehlgeschlagen: {{failed}}",
  "save": "Speichern",
  "rename": "Umbenennen",
  "manage": "Verwalten",
  "collapse": "Einklappen",
  "expand": "Ausklappen",
  "on": "An",
  "off": "Aus",
  "yes": "Ja",
  "no": "Nein",
  "unknown": "Unbekannt",
  "error": "Fehler",
  "unexpectedError": "Unerwarteter Fehler",
  "duplicate": "Duplizieren",
  "discard": "Verwerfen",
  "applying": "Wird angewendet...",
  "doNotApply": "Nicht anwenden",
  "applySubset": "Installierte Pakete anwenden",
  "reset": "Zurücksetzen",
  "createAccount": "Konto erstellen",
  "verifyAndSignIn": "Code bestätigen und zur Anmeldung",
  "usedEmailLink": "Ich habe den Link in der E-Mail benutzt, zur Anmeldung",
  "resendVerification": "Bestätigungs-E-Mail erneut senden",
  "backToCreateAccount": "Zurück zur Kontoerstellung",
  "iveVerifiedEmail": "Ich habe meine E-Mail bestätigt",
  "useDifferentAccount": "Anderes Konto verwenden",
  "backToSignIn": "Zurück zur Anmeldung",
  "sendResetEmail": "E-Mail zum Zurücksetzen senden",
  "resetPassword": "Passwort zurücksetzen",
  "show": "Anzeigen",
  "hide": "Verbergen",
  "signOut": "Abmelden",
  "resendEmail": "E-Mail erneut senden",
  "uploading": "Wird hochgeladen...",
  "saveChanges": "Änderungen speichern",
  "resendCode": "Code erneut senden",
  "sendNewCode": "Neuen Code senden",
  "sendVerificationCode": "Bestätigungscode senden",
  "verifyAndUpdate": "Bestätigen und ändern",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "Trennen"
} satisfies TranslationTree;

export const colorPicker = {
  "open": "Farbe wählen",
  "area": "Sättigung und Helligkeit",
  "hue": "Farbton",
  "hex": "Hex-Farbe",
  "red": "Rot",
  "green": "Grün",
  "blue": "Blau"
} satisfies TranslationTree;

export const button = {
  "export": "Exportieren",
  "delete": "Löschen",
  "dismissBoth": "Beide verwerfen",
  "removeDismiss": "Entfernen / Verwerfen",
  "removeBoth": "Beide entfernen",
  "removeAll": "Alle entfernen",
  "peekRp": "RP ansehen",
  "peekBp": "VP ansehen",
  "openRpFolder": "RP-Ordner öffnen",
  "openBpFolder": "VP-Ordner öffnen",
  "exportMcpack": "Als .mcpack exportieren",
  "removeAddon": "Add-on entfernen",
  "removeDismissAddon": "Add-on entfernen / verwerfen",
  "dismissFromCloud": "Aus der Cloud verwerfen",
  "createWorld": "Welt erstellen",
  "creating": "Wird erstellt...",
  "exportMcworld": "Als .mcworld exportieren",
  "openFolder": "Ordner öffnen",
  "removeWorld": "Welt entfernen",
  "savePacks": "Pakete speichern",
  "saveSettings": "Einstellungen speichern",
  "newProfile": "Neu",
  "applyToWorld": "Auf Welt anwenden",
  "createProfile": "Profil erstellen",
  "addPacksToProfile": "Pakete hinzufügen",
  "editPacks": "Pakete bearbeiten",
  "removeFromProfile": "Aus dem Profil entfernen",
  "applyProfile": "Profil anwenden",
  "addPacks_one": "{{count}} Paket hinzufügen",
  "addPacks_other": "{{count}} Pakete hinzufügen",
  "updateSelection": "Auswahl übernehmen"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Benachrichtigung schließen",
  "failedScanAddons": "Add-ons konnten nicht gescannt werden: {{error}}",
  "failedScanWorlds": "Welten konnten nicht gescannt werden: {{error}}",
  "failedStartProviderSignIn": "Die Anmeldung beim Anbieter konnte nicht gestartet werden.",
  "continueSignInBrowser": "Setze die Anmeldung bei {{provider}} in deinem Browser fort.",
  "couldNotStartRestoreOnboarding": "Die Wiederherstellung konnte nicht gestartet werden: {{error}}",
  "byosBackupFailedTitle": "Cloud-Sicherung fehlgeschlagen",
  "byosBackupFailedReauth": "Deine Verbindung zu {{provider}} ist abgelaufen, daher lief die geplante Sicherung nicht. Verbinde dich erneut, damit deine Inhalte geschützt bleiben.",
  "byosBackupFailedQuota": "Dein {{provider}}-Speicher ist voll, daher konnte die geplante Sicherung nicht gespeichert werden. Gib Speicherplatz frei oder ändere, was gesichert wird.",
  "byosBackupFailedGeneric": "Eine geplante Sicherung ist fehlgeschlagen: {{message}} Wir versuchen es automatisch erneut. Details unter Einstellungen → Cloud.",
  "byosBackupFailedAction": "Sicherungseinstellungen öffnen",
  "cloudSyncEnabled": "Die Cloud-Synchronisierung ist jetzt aktiviert.",
  "controlSyncSettings": "Synchronisierung einstellen",
  "cloudSyncReminderDesc": "Synchronisiere deine Add-on-Profile und Paket-Metadaten automatisch zwischen deinen Geräten.",
  "failedLoadSettings": "Einstellungen konnten nicht geladen werden: {{error}}",
  "failedLoadPaths": "Spielordner konnten nicht geladen werden: {{error}}",
  "failedOpenDialog": "Die Ordnerauswahl konnte nicht geöffnet werden: {{error}}",
  "settingSaveFailed": "Die Einstellung konnte nicht gespeichert werden, der vorherige Wert gilt wieder.",
  "settingSaveFailedWithError": "Die Einstellung konnte nicht gespeichert werden: {{error}}",
  "themeSwitched": "Gewechselt zu {{variant}}",
  "accentSwitched": "Akzentfarbe auf {{accent}} gesetzt",
  "languageChanged": "Sprache auf {{language}} geändert",
  "directoryUpdated": "Spielordner aktualisiert",
  "directoriesAdded": "Spielordner hinzugefügt: {{count}}",
  "directoryAlreadyListed": "Dieser Ordner ist bereits in der Liste.",
  "directoryRemoved": "Spielordner entfernt",
  "pathsReset": "Spielordner auf den Standard zurückgesetzt",
  "cloudSyncToggled": "Cloud-Synchronisierung {{status}}",
  "cloudSyncDisabledAllOff": "Cloud-Synchronisierung deaktiviert: alle Kategorien sind ausgeschaltet",
  "profileSyncToggled": "Synchronisierung der Add-on-Profile {{status}}",
  "packSyncToggled": "Paket-Synchronisierung {{status}}",
  "syncFrequencySet": "Häufigkeit der Cloud-Synchronisierung auf {{val}} gesetzt",
  "genericError": "Etwas ist schiefgelaufen. Bitte versuche es erneut.",
  "removedAddon": "„{{name}}“ entfernt",
  "failedRemoveAddon": "Add-on konnte nicht entfernt werden: {{error}}",
  "dismissedFromCloud": "„{{name}}“ aus der Cloud verworfen",
  "dismissedCloudAddon": "Cloud-Add-on „{{name}}“ verworfen",
  "dismissedCloudMetadata_one": "{{count}} Cloud-Metadateneintrag für „{{name}}“ verworfen",
  "dismissedCloudMetadata_other": "{{count}} Cloud-Metadateneinträge für „{{name}}“ verworfen",
  "removedLocalPack_one": "Lokales Paket von „{{name}}“ entfernt",
  "removedLocalPack_other": "Lokale Pakete von „{{name}}“ entfernt",
  "failedRemoveLocalPack_one": "{{count}} lokales Paket von „{{name}}“ konnte nicht entfernt werden",
  "failedRemoveLocalPack_other": "{{count}} lokale Pakete von „{{name}}“ konnten nicht entfernt werden",
  "partiallyRemoved": "„{{name}}“ teilweise entfernt",
  "exportedAddon": "„{{name}}“ exportiert",
  "failedExport": "Export fehlgeschlagen: {{error}}",
  "cloudOnlyCannotExport": "Einträge, die nur in der Cloud liegen, können nicht exportiert werden, weil sie nicht lokal installiert sind.",
  "exportedPacks_one": "{{count}} Paket exportiert",
  "exportedPacks_other": "{{count}} Pakete exportiert",
  "skippedCloudOnlyExport_one": "{{count}} Nur-Cloud-Eintrag beim Export übersprungen.",
  "skippedCloudOnlyExport_other": "{{count}} Nur-Cloud-Einträge beim Export übersprungen.",
  "bulkExportFailed": "Sammelexport fehlgeschlagen: {{error}}",
  "removedAddons_one": "{{count}} Add-on entfernt",
  "removedAddons_other": "{{count}} Add-ons entfernt",
  "failedRemoveAddons_one": "{{count}} Add-on konnte nicht entfernt werden",
  "failedRemoveAddons_other": "{{count}} Add-ons konnten nicht entfernt werden",
  "copiedToClipboard": "In die Zwischenablage kopiert",
  "failedCopyToClipboard": "Kopieren in die Zwischenablage fehlgeschlagen",
  "worldSettingsSaved": "Welteinstellungen gespeichert",
  "failedSaveWorldSettings": "Einstellungen konnten nicht gespeichert werden: {{error}}",
  "worldCreated": "Welt erstellt",
  "failedCreateWorld": "Welt konnte nicht erstellt werden: {{error}}",
  "renamedWorld": "Welt umbenannt in „{{name}}“",
  "failedRenameWorld": "Welt konnte nicht umbenannt werden: {{error}}",
  "updatedWorldPacks": "Pakete für „{{name}}“ aktualisiert",
  "failedUpdateWorldPacks": "Pakete konnten nicht aktualisiert werden: {{error}}",
  "exportedWorld": "„{{name}}“ exportiert",
  "exportedWorlds_one": "{{count}} Welt exportiert",
  "exportedWorlds_other": "{{count}} Welten exportiert",
  "removedWorld": "Welt „{{name}}“ entfernt",
  "failedRemoveWorld": "Welt konnte nicht entfernt werden: {{error}}",
  "removedWorlds_one": "{{count}} Welt entfernt",
  "removedWorlds_other": "{{count}} Welten entfernt",
  "failedRemoveWorlds_one": "{{count}} Welt konnte nicht entfernt werden",
  "failedRemoveWorlds_other": "{{count}} Welten konnten nicht entfernt werden",
  "noValidFiles": "Keine gültigen Add-on-Dateien oder Ordner gefunden. Unterstützt: .mcpack, .mcaddon, .mcworld, .mctemplate, .zip oder Ordner",
  "unableToReadDroppedFiles": "Die Pfade der abgelegten Dateien konnten nicht gelesen werden. Bitte wähle die Dateien stattdessen per Klick aus.",
  "profileCreated": "Profil „{{name}}“ erstellt",
  "profileSaved": "Profil „{{name}}“ gespeichert",
  "failedSaveProfile": "Profil konnte nicht gespeichert werden: {{error}}",
  "duplicatedProfile": "Dupliziert als „{{name}}“",
  "failedDuplicateProfile": "Profil konnte nicht dupliziert werden: {{error}}",
  "profileDeleted": "Profil „{{name}}“ gelöscht",
  "failedDeleteProfile": "Profil konnte nicht gelöscht werden: {{error}}",
  "failedApplyProfile": "Profil konnte nicht angewendet werden: {{error}}",
  "failedRefreshProfiles": "Profile konnten nicht aktualisiert werden: {{error}}",
  "backupNoItemsChosen": "Wähle mindestens ein Element zum Sichern.",
  "backupScopeMinRequired": "Mindestens eine Sicherungskategorie muss ausgewählt bleiben",
  "byosBackupDone": "Sicherung abgeschlossen.",
  "byosBackupNotRun": "Die Sicherung wurde nicht ausgeführt: {{message}}",
  "byosBackupPartial": "Sicherung beendet, aber einige Dateien konnten nicht hochgeladen werden. Sie werden beim nächsten Mal erneut versucht.",
  "byosBackupUpToDate": "Nichts Neues zu sichern. Deine Sicherung ist bereits aktuell.",
  "byosSwitchBlockedWhileRunning": "Eine Sicherung oder Wiederherstellung läuft. Warte, bis sie fertig ist, bevor du den Anbieter wechselst.",
  "failedDisconnectProvider": "Anbieter konnte nicht getrennt werden: {{error}}",
  "failedFetchBackupStatus": "Sicherungsstatus konnte nicht abgerufen werden: {{error}}",
  "errorWithText": "Fehler: {{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "Aktualisierung abgeschlossen!",
  "checking": "Suche nach Aktualisierungen…",
  "available": "Aktualisierung verfügbar (v{{version}})",
  "downloading": "Herunterladen {{percent}} %",
  "readyToInstall": "Bereit zur Installation von v{{version}}",
  "failed": "Aktualisierung fehlgeschlagen",
  "upToDate": "Auf dem neuesten Stand",
  "viewChangelog": "Änderungsprotokoll ansehen",
  "restartToInstall": "Neu starten und installieren",
  "downloadUpdate": "Aktualisierung herunterladen",
  "downloadAgain": "Erneut herunterladen",
  "checkForUpdates": "Nach Aktualisierungen suchen",
  "failedBanner": "Wir konnten nicht nach Aktualisierungen suchen oder sie installieren. Falls eine neuere Version verfügbar ist, installiere sie bitte von der Website.",
  "openWebsite": "Website öffnen",
  "dismiss": "Ausblenden"
} satisfies TranslationTree;

export const greeting = {
  "morning": "Guten Morgen",
  "afternoon": "Guten Tag",
  "evening": "Guten Abend"
} satisfies TranslationTree;

export const time = {
  "justNow": "Gerade eben",
  "minutesAgo": "vor {{count}} Min.",
  "hoursAgo": "vor {{count}} Std.",
  "daysAgo": "vor {{count}} T."
} satisfies TranslationTree;

export const days = {
  "sunday": "Sonntag",
  "monday": "Montag",
  "tuesday": "Dienstag",
  "wednesday": "Mittwoch",
  "thursday": "Donnerstag",
  "friday": "Freitag",
  "saturday": "Samstag"
} satisfies TranslationTree;

export const type = {
  "resource": "Ressource",
  "behavior": "Verhalten",
  "skin": "Skin",
  "world": "Welt",
  "resourcePack": "Ressourcenpaket",
  "behaviorPack": "Verhaltenspaket"
} satisfies TranslationTree;

export const stat = {
  "addons": "Add-ons",
  "resourcePacks": "Ressourcenpakete",
  "behaviorPacks": "Verhaltenspakete",
  "worlds": "Welten",
  "totalSize": "Gesamtgröße",
  "days": "Tag {{count}}",
  "inGameDay": "Spieltag",
  "lastPlayedAgo": "Zuletzt gespielt {{when}}"
} satisfies TranslationTree;

export const quickActions = {
  "installAddon": "Add-on installieren",
  "importMcaddon": ".mcaddon-Dateien importieren",
  "settings": "Einstellungen",
  "configurePaths": "Pfade & Design festlegen"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "Zuletzt geändert",
  "viewAll": "Alle anzeigen",
  "quickActions": "Schnellaktionen",
  "storage": "Speicher",
  "itemSummary": "Du hast {{count}} Elemente mit insgesamt {{size}}",
  "byosAttention": "Deine Inhalte sind möglicherweise nicht gesichert, bis das behoben ist."
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "Noch keine Elemente",
  "noItemsYetDesc": "Installiere Add-ons oder erstelle Welten, um sie hier zu sehen.",
  "addonScanFailed": "Deine Add-ons konnten nicht geladen werden",
  "addonScanFailedDesc": "Beim Durchsuchen ist etwas schiefgelaufen. Prüfe den Minecraft-Pfad in den Einstellungen und versuche es erneut.",
  "noMatchingAddons": "Keine passenden Add-ons",
  "tryDifferentSearch": "Versuche einen anderen Suchbegriff.",
  "noAddonsFound": "Keine Add-ons gefunden",
  "noAddonsFoundDesc": "Installiere Add-ons auf der Seite „Installieren“ oder prüfe den Minecraft-Pfad in den Einstellungen.",
  "noWorldsFound": "Keine Welten gefunden",
  "noWorldsFoundDesc": "Erstelle eine Welt in Minecraft oder prüfe deinen Minecraft-Pfad in den Einstellungen.",
  "noMatchingWorlds": "Keine passenden Welten",
  "noPacksFound": "Keine Pakete gefunden",
  "noPacksFoundDesc": "Installiere zuerst Pakete über die Seite „Installieren“.",
  "noPacksMatch": "Keine passenden Pakete",
  "tryAdjustingFilters": "Passe deine Filter an.",
  "noProfilesYet": "Noch keine Profile",
  "clickNewProfile": "Klicke auf „Neu“, um ein Profil zu erstellen.",
  "noProfilesMatch": "Keine passenden Profile",
  "noPacksAdded": "Noch keine Pakete. Klicke auf „Pakete hinzufügen“, um Ressourcen- und Verhaltenspakete aufzunehmen.",
  "noProfileSelected": "Kein Profil ausgewählt",
  "noProfileSelectedDesc": "Wähle ein Profil aus der Liste oder erstelle ein neues, um Ressourcen- und Verhaltenspakete zusammenzufassen.",
  "createWorldFirst": "Erstelle zuerst eine Welt."
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Minimieren",
  "maximize": "Maximieren",
  "close": "Schließen",
  "clickToViewDetails": "Klicken für Details",
  "selectMultipleAddons": "Mehrere Add-ons auswählen",
  "exitSelectionMode": "Auswahlmodus beenden",
  "dismissFromCloud": "Aus der Cloud verwerfen",
  "protectedInBackup": "Durch Sicherung geschützt",
  "exportSelected": "Auswahl exportieren",
  "deleteSelected": "Auswahl löschen",
  "memoryTier": "Speicherstufe",
  "clickToCopy": "Zum Kopieren klicken",
  "selectMultipleWorlds": "Mehrere Welten auswählen",
  "exitSelectionModeWorlds": "Auswahlmodus beenden",
  "editUsername": "Benutzernamen bearbeiten",
  "saveUsername": "Benutzernamen speichern"
} satisfies TranslationTree;

export const tabs = {
  "all": "Alle",
  "addons": "Add-ons",
  "resourcePacks": "Ressourcenpakete",
  "behaviorPacks": "Verhaltenspakete"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "{{page}} ist noch nicht fertig",
  "notBuiltDesc": "Dieser Teil von Tessaline ist noch im Aufbau. Er erscheint in einer späteren Version hier.",
  "account": "Konto",
  "loadFailed": "Diese Seite konnte nicht geladen werden",
  "addonsTitle": "Add-ons",
  "addonsSubtitle": "Durchsuche und verwalte deine installierten Add-ons",
  "worldsTitle": "Welten",
  "worldsSubtitle": "Durchsuche und verwalte deine Minecraft-Bedrock-Welten",
  "profilesTitle": "Profile"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "Suchen",
  "addonsTab": "Add-ons durchsuchen",
  "resourcePacks": "Ressourcenpakete durchsuchen",
  "behaviorPacks": "Verhaltenspakete durchsuchen",
  "worlds": "Welten durchsuchen...",
  "packs": "Pakete durchsuchen...",
  "filterFiles": "Dateien filtern...",
  "profiles": "Profile durchsuchen..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "Inhalt ansehen",
  "fileCount_one": "{{count}} Datei",
  "fileCount_other": "{{count}} Dateien",
  "truncated": "· nur die ersten 10.000 Einträge",
  "loading": "Inhalt wird geladen…",
  "openFolder": "Ordner öffnen",
  "openFile": "Öffnen",
  "closePreview": "Vorschau schließen",
  "expandAll": "Alle ausklappen",
  "collapseAll": "Alle einklappen",
  "emptyFolder": "Dieser Add-on-Ordner ist leer.",
  "couldNotRead": "Der Inhalt des Add-ons konnte nicht gelesen werden.",
  "noFilesMatch": "Keine Dateien passen zu „{{search}}“",
  "noPreview": "Für diese Datei ist keine Vorschau verfügbar.",
  "linesCount_one": "{{count}} Zeile",
  "linesCount_other": "{{count}} Zeilen",
  "previewTruncated": "Vorschau gekürzt: Die Datei ist größer als 512 KB.",
  "formatCode": "Code formatieren",
  "showRaw": "Originalquelltext anzeigen",
  "findInCode": "Im Code suchen (Strg+F)",
  "findPlaceholder": "In Datei suchen…",
  "noMatches": "Keine Treffer",
  "previousMatch": "Vorheriger Treffer (Umschalt+Eingabe)",
  "nextMatch": "Nächster Treffer (Eingabe)",
  "wrap": "Zeilenumbruch aktivieren",
  "unwrap": "Zeilenumbruch deaktivieren",
  "copyCode": "Code kopieren",
  "copied": "Kopiert!"
} satisfies TranslationTree;

export const badge = {
  "dev": "ENTW",
  "addon": "Add-on",
  "rpBp": "RP + VP",
  "rpAndBp": "Ressourcenpaket + Verhaltenspaket",
  "typePack": "{{type}}paket",
  "cloudOnly": "nur Cloud",
  "notInstalled": "Auf diesem PC nicht installiert",
  "partiallyInstalled": "teilweise installiert",
  "partOfAddon": "Teil eines Add-ons",
  "resourcePackShort": "RP",
  "behaviorPackShort": "VP",
  "verified": "Bestätigt",
  "unverified": "Nicht bestätigt"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "Keine Beschreibung",
  "noDescriptionAvailable": "Keine Beschreibung vorhanden.",
  "profileName": "z. B. Survival-Überarbeitung, PvP-Setup...",
  "profileDescription": "Beschreibe, wofür dieses Profil gedacht ist...",
  "yourName": "Dein Name",
  "username": "benutzername",
  "email": "du@example.com",
  "password": "Mindestens 8 Zeichen",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} oder Benutzername",
  "yourPassword": "Dein Passwort",
  "digitCode": "6-stelliger Code",
  "newPassword": "Mindestens 8 Zeichen",
  "currentPassword": "Dein aktuelles Passwort",
  "enterCode": "Code eingeben"
} satisfies TranslationTree;

export const metadata = {
  "created": "Erstellt: {{date}}",
  "updated": "Geändert: {{date}}"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v",
  "size": "Größe",
  "version": "Version",
  "type": "Typ",
  "modified": "Geändert",
  "pack": "Paket",
  "uuid": "UUID",
  "manifestFormat": "Manifest-Format",
  "modules": "Module",
  "authors": "Autoren",
  "license": "Lizenz",
  "homepage": "Webseite",
  "generatedWith": "Erstellt mit",
  "packScope": "Paketbereich",
  "seed": "Startwert",
  "worldType": "Welttyp",
  "folderName": "Ordnername",
  "gameVersion": "Spielversion",
  "baseGameVersion": "Basis-Spielversion",
  "experiments": "Experimente",
  "loadedInCreative": "Im Kreativmodus geöffnet",
  "inGameTime": "Spielzeit",
  "lastPlayed": "Zuletzt gespielt"
} satisfies TranslationTree;

export const detail = {
  "linkedWith": "Verknüpft mit {{name}} ({{type}})",
  "cloudOnlyInfo": "Dieses Paket steht in deinen Cloud-Metadaten, ist auf diesem Computer aber nicht installiert.",
  "minecraftVersion": "Minecraft",
  "minecraftVersionValue": "{{version}} oder neuer",
  "modifiedAgo": "Geändert {{time}}",
  "subpacks": "Unterpakete ({{count}})",
  "usedInWorlds": "In {{count}} Welten verwendet",
  "usedInWorlds_one": "In {{count}} Welt verwendet",
  "usedInWorlds_other": "In {{count}} Welten verwendet",
  "notActiveInWorlds": "Derzeit in keiner Welt aktiv.",
  "activeInGlobalResources": "Dieses Paket ist in den globalen Ressourcen aktiv"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "Technische Details",
  "gameMode": "Spielmodus",
  "difficulty": "Schwierigkeit",
  "requireResourcePacks": "Ressourcenpakete erforderlich",
  "spawnX": "Spawnpunkt X",
  "spawnY": "Spawnpunkt Y",
  "spawnZ": "Spawnpunkt Z",
  "cheatsEnabled": "Cheats aktiviert",
  "worldSettings": "Welteinstellungen",
  "gameRules": "Spielregeln",
  "cheats": "Cheats",
  "achievements": "Erfolge",
  "generatorOld": "Alt",
  "generatorInfinite": "Unendlich",
  "generatorFlat": "Flach",
  "generatorUnknown": "Unbekannt",
  "experimentsCount": "{{count}} aktiviert",
  "experimentsNone": "Keine",
  "activePacks": "Aktive Pakete ({{count}})",
  "managePacks": "Pakete für diese Welt hinzufügen oder entfernen",
  "noActivePacks": "Keine aktiven Pakete",
  "rpCount_one": "🎨 {{count}} RP",
  "rpCount_other": "🎨 {{count}} RPs",
  "bpCount_one": "⚙️ {{count}} VP",
  "bpCount_other": "⚙️ {{count}} VPs",
  "achievementsDisabled": "Erfolge deaktiviert",
  "achievementsEnabled": "Erfolge aktiviert",
  "basic": "Grundlagen",
  "worldName": "Weltname",
  "myWorldOptional": "Meine Welt (optional)",
  "myWorldDefault": "Meine Welt",
  "seed": "Startwert",
  "random": "Zufällig",
  "worldType": "Welttyp",
  "gameplay": "Spielablauf",
  "options": "Optionen",
  "enableCheats": "Cheats aktivieren",
  "showCoordinates": "Koordinaten anzeigen",
  "startWithMap": "Mit Karte starten",
  "bonusChest": "Bonustruhe"
} satisfies TranslationTree;

export const modal = {
  "leaveUnsavedBody": "Deine Profiländerungen sind noch nicht gespeichert. Seite verlassen und die Änderungen verwerfen?",
  "leaveWithoutSaving": "Ohne Speichern verlassen",
  "stayOnPage": "Auf der Seite bleiben",
  "exitConfirmTitle": "Backup oder Wiederherstellung läuft",
  "exitConfirmBody": "Gerade läuft ein Cloud-Backup oder eine Wiederherstellung. Wenn du jetzt beendest, können Dateivorgänge abbrechen und unvollständige oder beschädigte Daten zurückbleiben. Möchtest du wirklich beenden?",
  "exitCancel": "Weiterlaufen lassen",
  "exitForce": "Trotzdem beenden",
  "restoreCloudBackupsTitle": "Stelle deine Cloud-Sicherungen auf diesem Gerät wieder her",
  "restoreCloudBackupsBody1": "Wir haben vorhandene Sicherungseinstellungen für <strong>{{provider}}</strong> gefunden.",
  "restoreCloudBackupsBody2": "Verbinde {{provider}}, um fortzufahren, dann öffnen wir das Wiederherstellungscenter...",
  "remindMeLater": "Später erinnern",
  "noNever": "Nein, niemals",
  "openingSignIn": "{{provider}}-Anmeldung wird geöffnet...",
  "restoreFrom": "Aus {{provider}} wiederherstellen",
  "areYouSure": "Bist du sicher?",
  "changeDirectoryWarning": "Das Ändern eines Spielordners ändert, welche Pakete und Welten Tessaline anzeigt und verwaltet. Fortfahren?",
  "removeDirectoryWarning": "{{path}} nicht mehr scannen? Im Ordner wird nichts gelöscht.",
  "removeAddonTitle": "Add-on entfernen",
  "dismissCloudAddonTitle": "Cloud-Add-on verwerfen",
  "removeAddonBody": "Möchtest du „{{name}}“ wirklich entfernen? Die Paketdateien werden in den Papierkorb verschoben.",
  "dismissCloudAddonBody": "Möchtest du „{{name}}“ wirklich verwerfen? Die Metadatenkarte wird aus deiner Cloud entfernt, lokale Dateien bleiben unberührt.",
  "dismissBothCloudBody": "Möchtest du „{{name}}“ wirklich aus der Cloud verwerfen und die lokalen Pakete entfernen? Die Metadatenkarte wird aus deiner Cloud entfernt und die Paketdateien in den Papierkorb verschoben.",
  "removeDismissMixedBody": "Möchtest du die ausgewählten Einträge wirklich entfernen bzw. verwerfen? Lokale Dateien werden in den Papierkorb verschoben und Cloud-Metadaten entfernt.",
  "removeBothLocalBody": "Möchtest du wirklich beide lokalen Pakete von „{{name}}“ entfernen? Die Paketdateien werden in den Papierkorb verschoben.",
  "removeAddonsTitle_one": "{{count}} Add-on entfernen",
  "removeAddonsTitle_other": "{{count}} Add-ons entfernen",
  "bulkRemoveBody_one": "Möchtest du {{count}} Add-on wirklich entfernen? Alle ausgewählten Add-on-Dateien werden in den Papierkorb verschoben.",
  "bulkRemoveBody_other": "Möchtest du {{count}} Add-ons wirklich entfernen? Alle ausgewählten Add-on-Dateien werden in den Papierkorb verschoben.",
  "createNewWorld": "Neue Welt erstellen",
  "manageWorldPacksTitle": "Weltpakete verwalten",
  "removeWorld": "Welt entfernen",
  "removeWorldBody": "Möchtest du <strong>{{name}}</strong> wirklich entfernen? Die Weltdateien werden in den Papierkorb verschoben.",
  "removeWorlds_one": "{{count}} Welt entfernen",
  "removeWorlds_other": "{{count}} Welten entfernen",
  "removeWorldsBody_one": "Möchtest du <strong>{{count}} Welt</strong> wirklich entfernen? Alle Dateien der ausgewählten Welt werden in den Papierkorb verschoben.",
  "removeWorldsBody_other": "Möchtest du <strong>{{count}} Welten</strong> wirklich entfernen? Alle Dateien der ausgewählten Welten werden in den Papierkorb verschoben.",
  "deleteProfileTitle": "Profil löschen",
  "deleteProfileBody": "Möchtest du {{name}} wirklich löschen? Das kann nicht rückgängig gemacht werden.",
  "applyProfileTitle": "Profil auf Welt anwenden",
  "applyProfileBody": "{{name}} auf eine Welt anwenden. Die aktuellen Ressourcen- und Verhaltenspakete der Welt werden dabei ersetzt.",
  "applyProfileSummary": "Angewendet werden: Ressourcenpakete {{rpCount}}, Verhaltenspakete {{bpCount}}.",
  "missingPacksTitle": "Einige Pakete sind nicht installiert",
  "missingPacksBody": "{{name}} enthält Pakete, die auf diesem PC nicht installiert sind. Wenn du fortfährst, werden nur die installierten Pakete auf die Welt angewendet.",
  "addPacksTitle": "Pakete zum Profil hinzufügen",
  "disconnectProvider": "{{provider}} trennen",
  "disconnectProviderDesc": "Die Verbindung zu {{provider}} auf allen angemeldeten Geräten trennen? Cloud-Sicherungen bleiben erhalten, außer du löschst sie unten.",
  "switchProvider": "Zu {{provider}} wechseln",
  "switchProviderConfirm": "Anbieter wechseln",
  "switchProviderDesc": "Beim Wechsel von {{oldProvider}} zu {{newProvider}} wird {{oldProvider}} getrennt und deine Sicherungen beginnen neu auf {{newProvider}}. Deine vorhandenen {{oldProvider}}-Sicherungen bleiben unberührt, außer du löschst sie unten. Dies ändert die Verbindung auf allen angemeldeten Geräten.",
  "switchProviderDeleteRemote": "Auch meine Tessaline-Sicherungen auf {{provider}} löschen"
} satisfies TranslationTree;

export const bulk = {
  "selected": "{{count}} ausgewählt",
  "noneSelected": "Nichts ausgewählt",
  "exportSelected": "Ausgewählte Welten in einen Ordner exportieren",
  "deleteSelected": "Ausgewählte Welten löschen"
} satisfies TranslationTree;

export const sort = {
  "date": "Datum",
  "size": "Größe",
  "name": "Name",
  "newestFirst": "Neueste zuerst",
  "oldestFirst": "Älteste zuerst",
  "largestFirst": "Größte zuerst",
  "smallestFirst": "Kleinste zuerst",
  "aToZ": "A → Z",
  "zToA": "Z → A",
  "prefix": "Sortierung: ",
  "newest": "Neueste",
  "oldest": "Älteste",
  "largest": "Größte",
  "smallest": "Kleinste"
} satisfies TranslationTree;

export const gameMode = {
  "survival": "Überleben",
  "creative": "Kreativ",
  "adventure": "Abenteuer",
  "spectator": "Zuschauer",
  "hardcore": "Hardcore"
} satisfies TranslationTree;

export const difficulty = {
  "peaceful": "Friedlich",
  "easy": "Einfach",
  "normal": "Normal",
  "hard": "Schwer"
} satisfies TranslationTree;

export const gameRules = {
  "groupGeneral": "Allgemeine Welteinstellungen",
  "groupSpawn": "Spawnpunkt der Welt",
  "groupPlayer": "Spieler & Spielablauf",
  "groupCombat": "Kampf & Schaden",
  "groupEnvironment": "Welt- & Umgebungsmechaniken",
  "groupCheatsMaster": "Hauptschalter",
  "groupCycles": "Umgebung & Zyklen",
  "groupCommands": "Spielablauf & Befehle",
  "groupAdvanced": "Erweiterte Parameter",
  "showCoordinates": "Koordinaten anzeigen",
  "immediateRespawn": "Sofortiger Respawn",
  "pvp": "Eigenbeschuss",
  "fallDamage": "Fallschaden",
  "fireDamage": "Feuerschaden",
  "drowningDamage": "Ertrinkungsschaden",
  "fireSpreads": "Feuer breitet sich aus",
  "tntExplodes": "TNT explodiert",
  "mobLoot": "Kreaturen-Beute",
  "naturalRegeneration": "Natürliche Regeneration",
  "tileDrops": "Blöcke droppen",
  "respawnBlocksExplode": "Wiedereinstiegsblöcke explodieren",
  "daylightCycle": "Tageslichtzyklus",
  "weatherCycle": "Wetterzyklus",
  "mobSpawning": "Kreaturen-Spawning",
  "mobGriefing": "Kreaturenvandalismus",
  "entityDrops": "Objekt-Drops",
  "keepInventory": "Inventar behalten",
  "commandBlocks": "Befehlsblöcke",
  "educationFeatures": "Minecraft Education-Funktionen",
  "randomTickSpeed": "Zufällige Tick-Rate",
  "max4096": "max. 4096"
} satisfies TranslationTree;

export const warning = {
  "achievementsDisabled": "Erfolge werden deaktiviert",
  "achievementsDisabledCreative": "Der Wechsel in den Kreativmodus deaktiviert Erfolge für diese Welt dauerhaft.",
  "achievementsDisabledCheats": "Das Aktivieren von Cheats deaktiviert Erfolge für diese Welt dauerhaft."
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "Der Weltname darf höchstens 50 Zeichen lang sein.",
  "worldNameChars": "Der Weltname enthält ungültige Zeichen.",
  "profileNameRequired": "Ein Profilname ist erforderlich"
} satisfies TranslationTree;

export const status = {
  "unsaved": "Nicht gespeichert",
  "unsavedParen": "(nicht gespeichert)",
  "installed": "Installiert",
  "missing": "Fehlt",
  "verified": "Bestätigt",
  "notVerified": "Nicht bestätigt: Sieh in deinem Posteingang nach der Bestätigungs-E-Mail.",
  "unsavedChanges": "Du hast ungespeicherte Änderungen"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "Profilsymbol",
  "profileName": "Profilname",
  "description": "Beschreibung",
  "optional": "(optional)",
  "packs": "Pakete",
  "displayName": "Anzeigename",
  "username": "Benutzername",
  "email": "E-Mail",
  "password": "Passwort",
  "emailOrUsername": "E-Mail oder Benutzername",
  "emailAddress": "E-Mail-Adresse",
  "verificationCode": "Bestätigungscode",
  "newPassword": "Neues Passwort",
  "currentPassword": "Aktuelles Passwort",
  "emailVerificationCode": "Bestätigungscode aus der E-Mail",
  "privateProfile": "Privates Profil",
  "privateProfileDesc": "Nur du kannst deine Profildaten sehen"
} satisfies TranslationTree;

export const packType = {
  "resource": "Ressourcen",
  "behavior": "Verhalten",
  "other": "Sonstige",
  "dev": "Entw.",
  "addonRpBp": "Add-on · RP + VP",
  "addonDev": "Add-on · RP + VP · Entw."
} satisfies TranslationTree;

export const pack = {
  "resourcePackVersion": "Ressourcenpaket · v{{version}}",
  "behaviorPackVersion": "Verhaltenspaket · v{{version}}"
} satisfies TranslationTree;

export const profile = {
  "packCount_one": "{{count}} Paket",
  "packCount_other": "{{count}} Pakete",
  "packCounts": "{{resource}} Ressourcen · {{behavior}} Verhalten"
} satisfies TranslationTree;

export const dangerZone = {
  "deleteProfileDesc": "Dieses Profil endgültig entfernen. Installierte Pakete und Welten bleiben unverändert."
} satisfies TranslationTree;

export const packPicker = {
  "selectionCount": "{{checked}} ausgewählt · {{shown}} angezeigt"
} satisfies TranslationTree;

export const units = {
  "bytes": " B",
  "kilobytes": " KB",
  "megabytes": " MB",
  "gigabytes": " GB"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "Nur Cloud-Metadaten von Ressourcen- oder Verhaltenspaketen können verworfen werden.",
  "authNotConfigured": "Anmeldung nicht eingerichtet",
  "authConfigDesc": "Setze MAIN_VITE_SUPABASE_URL und MAIN_VITE_SUPABASE_PUBLISHABLE_KEY in deiner .env-Datei.",
  "allFieldsRequired": "Alle Felder sind erforderlich.",
  "emailPasswordRequired": "E-Mail und Passwort sind erforderlich.",
  "enterEmailAddress": "Gib eine E-Mail-Adresse ein",
  "fillRequiredFields": "Bitte fülle alle Pflichtfelder aus.",
  "noAccountEmail": "Mit diesem Konto ist keine E-Mail-Adresse verknüpft.",
  "verificationCodeRequired": "Der Bestätigungscode ist erforderlich.",
  "currentPasswordRequired": "Das aktuelle Passwort ist erforderlich.",
  "newPasswordRequired": "Das neue Passwort ist erforderlich.",
  "usernameRequired": "Der Benutzername ist erforderlich.",
  "usernameSpaces": "Der Benutzername darf keine Leerzeichen enthalten.",
  "usernameLength": "Der Benutzername muss {{min}} bis {{max}} Zeichen lang sein.",
  "usernameChars": "Der Benutzername darf nur Buchstaben, Ziffern, Unterstriche und Bindestriche enthalten.",
  "displayNameRequired": "Der Anzeigename ist erforderlich.",
  "displayNameLength": "Der Anzeigename muss zwischen {{min}} und {{max}} Zeichen lang sein.",
  "emailRequired": "Die E-Mail ist erforderlich.",
  "invalidEmail": "Gib eine gültige E-Mail-Adresse ein.",
  "passwordLength": "Das Passwort muss mindestens {{min}} Zeichen lang sein.",
  "passwordLetter": "Das Passwort muss mindestens einen Buchstaben enthalten.",
  "passwordNumber": "Das Passwort muss mindestens eine Ziffer enthalten.",
  "identifierRequired": "E-Mail oder Benutzername ist erforderlich.",
  "signInForBackupProvider": "Melde dich bei deinem Cloud-Konto an, bevor du einen Sicherungsanbieter verbindest.",
  "service": {
    "noAnswerInTime": "Der Dienst hat nicht rechtzeitig geantwortet.",
    "accountUnreachable": "Tessaline konnte den Kontodienst nicht erreichen. Prüfe deine Verbindung und versuche es erneut.",
    "cloudUnreachable": "Tessaline konnte den Cloud-Dienst nicht erreichen. Prüfe deine Verbindung und versuche es erneut.",
    "updateUnreachable": "Tessaline konnte den Update-Dienst nicht erreichen. Prüfe deine Verbindung und versuche es erneut.",
    "accountHttpError": "Der Kontodienst hat mit einem Fehler geantwortet (HTTP {{status}}). Versuche es später erneut.",
    "cloudHttpError": "Der Cloud-Dienst hat mit einem Fehler geantwortet (HTTP {{status}}). Versuche es später erneut.",
    "accountUnreadable": "Der Kontodienst hat eine Antwort gesendet, die Tessaline nicht lesen konnte. Versuche es später erneut.",
    "cloudUnreadable": "Der Cloud-Dienst hat eine Antwort gesendet, die Tessaline nicht lesen konnte. Versuche es später erneut.",
    "providerUnreadable": "{{provider}} hat eine Antwort gesendet, die Tessaline nicht lesen konnte. Versuche es später erneut.",
    "providerUnreachable": "Tessaline konnte {{provider}} nicht erreichen: Prüfe deine Verbindung.",
    "providerTimeout": "{{provider}} hat nicht rechtzeitig geantwortet: Prüfe deine Verbindung und versuche es erneut.",
    "storageUnreachable": "Tessaline konnte deinen Cloud-Speicher nicht erreichen: Prüfe deine Verbindung.",
    "storageTimeout": "Dein Cloud-Speicher hat nicht rechtzeitig geantwortet: Prüfe deine Verbindung und versuche es erneut.",
    "cloudServiceUnreachable": "Tessaline konnte den Cloud-Dienst nicht erreichen: Prüfe deine Verbindung.",
    "cloudServiceTimeout": "Der Cloud-Dienst hat nicht rechtzeitig geantwortet: Prüfe deine Verbindung und versuche es erneut."
  }
} satisfies TranslationTree;

export const toggle = {
  "devPacks": "Entwicklerpakete"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const profileIcon = {
  "description": "Für dieses Profil wird ein eigenes Symbol erzeugt.",
  "regenerate": "Neu erzeugen"
} satisfies TranslationTree;

export const skins = {
  "title": "Skins",
  "tabs": {
    "viewer": "Ansicht",
    "editor": "Editor"
  },
  "toast": {
    "failedLoad": "Skin-Bibliothek konnte nicht geladen werden: {{error}}"
  },
  "viewer": {
    "library": "Skin-Bibliothek",
    "refresh": "Bibliothek aktualisieren",
    "searchPlaceholder": "Skins suchen...",
    "clearSearch": "Suche löschen",
    "skinCount_one": "{{count}} Skin",
    "skinCount_other": "{{count}} Skins",
    "devBadge": "DEV",
    "noSkins": "Keine Skins gefunden",
    "noSkinsDesc": "Installiere Skin-Packs, um loszulegen",
    "noActiveSkin": "Kein Skin ausgewählt",
    "customSkins": "Eigene Skins",
    "edit": "Skin bearbeiten",
    "animations": "Animationen",
    "animationIdle": "Stehen",
    "animationWalk": "Gehen",
    "animationRun": "Rennen",
    "animationWave": "Winken",
    "modelSteve": "Steve",
    "modelAlex": "Alex",
    "modelClassicShort": "Klassisch",
    "modelSlimShort": "Schmal",
    "resetZoom": "Zoom zurücksetzen",
    "bgDark": "Dunkel",
    "bgLight": "Hell",
    "bgTransparent": "Transparent",
    "previewUnavailable": "3D-Vorschau nicht verfügbar",
    "webglNotSupported": "WebGL wird von diesem Browser nicht unterstützt",
    "failedLoad": "Skin konnte nicht geladen werden"
  },
  "editor": {
    "autosaveRecovered": "Nicht gespeicherte Skin-Änderungen wiederhergestellt",
    "save": "Speichern",
    "saveShortcut": "Strg+S",
    "saved": "Skin erfolgreich gespeichert",
    "saveError": "Skin konnte nicht gespeichert werden",
    "skinCreated": "Neuer Skin erstellt",
    "importError": "Skin konnte nicht importiert werden",
    "invalidFormat": "Ungültiges Skin-Format. Erwartet wird ein PNG mit 64x64 oder 64x32.",
    "copySuffix": "Kopie",
    "undo": "Rückgängig",
    "redo": "Wiederholen",
    "grid": "Raster anzeigen",
    "brushSizeValue": "Pinsel: {{size}}px",
    "checkerboardTheme": "Schachbrett-Design",
    "checkerboardLight": "Hell",
    "checkerboardDark": "Dunkel",
    "unsavedChanges": "Du hast ungespeicherte Änderungen",
    "unsavedChangesDesc": "Möchtest du deine Änderungen speichern, bevor du gehst?",
    "saveChanges": "Änderungen speichern",
    "discardChanges": "Änderungen verwerfen",
    "tools": {
      "pencil": "Stift",
      "eraser": "Radierer",
      "fill": "Füllen",
      "picker": "Pipette",
      "pencilShortcut": "P",
      "eraserShortcut": "E",
      "fillShortcut": "G",
      "pickerShortcut": "I"
    },
    "colors": {
      "recent": "Zuletzt verwendete Farben"
    },
    "bodyParts": {
      "previewTitle": "3D-Teile",
      "showAll": "Alle anzeigen",
      "hidePart": "{{part}} ausblenden",
      "showPart": "{{part}} einblenden",
      "head": "Kopf",
      "body": "Körper",
      "rightArm": "Rechter Arm",
      "leftArm": "Linker Arm",
      "rightLeg": "Rechtes Bein",
      "leftLeg": "Linkes Bein"
    },
    "region": {
      "face": {
        "top": "Oben",
        "bottom": "Unten",
        "right": "Rechte Seite",
        "left": "Linke Seite",
        "front": "Vorne",
        "back": "Hinten"
      },
      "layer": {
        "base": "Grundschicht",
        "outer": "Äußere Schicht"
      },
      "unused": "Ungenutzter Bereich (im Spiel nicht sichtbar)"
    },
    "paintLayer": {
      "label": "Malebene",
      "auto": "Automatisch",
      "base": "Grund",
      "outer": "Außen",
      "autoHint": "Malt die Ebene unter dem Cursor und bleibt für den ganzen Strich auf ihr",
      "baseHint": "Malt nur die Grundschicht. Die äußere Schicht wird ausgeblendet, damit du darunter sehen kannst",
      "outerHint": "Malt nur die äußere Schicht, auch ihre leeren Stellen"
    },
    "view": {
      "view2d": "2D-Ansicht",
      "view3d": "3D-Ansicht",
      "zoomIn": "Vergrößern",
      "zoomOut": "Verkleinern",
      "resetView": "Ansicht zurücksetzen"
    },
    "templates": {
      "title": "Vorlagen",
      "blank": "Leer",
      "steve": "Steve",
      "alex": "Alex"
    },
    "landing": {
      "title": "Skin-Editor",
      "subtitle": "Minecraft-Skins erstellen, importieren und bearbeiten",
      "newSkin": "Neuer Skin",
      "newSkinDesc": "Mit einer leeren Fläche oder einer Vorlage beginnen",
      "openLibrary": "Aus Bibliothek öffnen",
      "openLibraryDesc": "Einen vorhandenen Skin aus deiner Bibliothek bearbeiten",
      "importFile": "Aus Datei importieren",
      "importFileDesc": "Eine PNG-Datei als neuen Skin importieren",
      "recent": "Zuletzt geöffnet",
      "noRecent": "Keine zuletzt geöffneten Skins. Erstelle oder importiere einen, um loszulegen.",
      "justNow": "Gerade eben",
      "minutesAgo_one": "vor {{count}} Min.",
      "minutesAgo_other": "vor {{count}} Min.",
      "hoursAgo_one": "vor {{count}} Std.",
      "hoursAgo_other": "vor {{count}} Std.",
      "daysAgo_one": "vor {{count}} Tag",
      "daysAgo_other": "vor {{count}} Tagen",
      "searchPlaceholder": "Skins suchen...",
      "noSkinsInLibrary": "Keine Skins gefunden"
    },
    "newDialog": {
      "title": "Neuer Skin",
      "nameLabel": "Skin-Name",
      "namePlaceholder": "Neuer Skin",
      "create": "Erstellen",
      "blankDesc": "Mit einer transparenten Fläche beginnen",
      "steveDesc": "Die originale Steve-Vorlage verwenden",
      "alexDesc": "Die originale Alex-Vorlage verwenden"
    },
    "saveAsDialog": {
      "title": "Speichern unter",
      "nameLabel": "Neuer Skin-Name",
      "namePlaceholder": "Skin-Kopie",
      "save": "Speichern"
    },
    "fileMenu": {
      "label": "Datei",
      "newSkin": "Neuer Skin",
      "openLibrary": "Aus Bibliothek öffnen",
      "importFile": "Aus Datei importieren",
      "openRecent": "Zuletzt geöffnet",
      "save": "Speichern",
      "saveAs": "Speichern unter",
      "saveAsPng": "Als PNG speichern",
      "close": "Schließen"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "Backup {{percent}} %",
  "byosRestoring": "Wiederherstellung {{percent}} %",
  "byosWorking": "Backup läuft…"
} satisfies TranslationTree;

export const install = {
  "title": "Installieren",
  "subtitle": "Add-on-Pakete, Welten und Skins installieren",
  "installing": "Wird installiert...",
  "installingDesc": "Jede Quelle wird geprüft, nur gültige Inhalte werden installiert",
  "browseFiles": "Dateien wählen",
  "browseFolders": "Ordner wählen",
  "dragDropTitle": "Add-on-Dateien oder Ordner hierher ziehen",
  "dropFilesHere": "Dateien oder Ordner hier ablegen!",
  "clickToBrowse": "oder unten Dateien oder Ordner auswählen",
  "folderFormat": "Ordner",
  "installedCount_one": "{{count}} Ziel installiert",
  "installedCount_other": "{{count}} Ziele installiert",
  "filesNeedingAttention_one": "mit {{count}} Datei, die Aufmerksamkeit braucht",
  "filesNeedingAttention_other": "mit {{count}} Dateien, die Aufmerksamkeit brauchen",
  "installationFailed": "Installation fehlgeschlagen.",
  "processLog": "Protokoll",
  "detailsShow": "Einzelheiten",
  "detailsHide": "Einzelheiten ausblenden",
  "kind": {
    "pack": "Paket",
    "bundle": "Sammlung",
    "world": "Welt",
    "java_shader": "Shader-Paket der Java Edition",
    "java_resource_pack": "Ressourcenpaket der Java Edition",
    "unknown": "Unbekannt"
  },
  "action": {
    "installed": "Installiert",
    "updated": "Aktualisiert",
    "downgraded": "Herabgestuft",
    "reinstalled": "Neu installiert"
  },
  "status": {
    "skipped": "Übersprungen",
    "installed": "Installiert",
    "partial": "Teilweise",
    "failed": "Fehlgeschlagen"
  },
  "dependency": {
    "missingNamed": "{{pack}} braucht ein Begleitpaket, das nicht installiert ist (seine ID: {{uuid}}). Hol es dir von derselben Download-Seite und installiere es.",
    "missing": "Das Paket wurde installiert, aber ein oder mehrere benötigte Begleitpakete fehlen. Prüfe die Download-Seite und installiere alle benötigten Begleitpakete.",
    "missingBundle": "Die vorhandenen Pakete wurden installiert. Diese Sammlung verweist auf ein weiteres Begleitpaket, das nicht enthalten war; das Add-on funktioniert aber womöglich trotzdem. Falls Probleme auftreten, prüfe die ursprüngliche Download-Seite oder wende dich an den Ersteller."
  },
  "issue": {
    "noContent": "Darin wurde kein Paket und keine Welt für Minecraft: Bedrock Edition gefunden: Prüfe, ob du die Version für die Bedrock Edition heruntergeladen hast.",
    "copyFailed": "Die Dateien konnten nicht in den Spielordner kopiert werden: Prüfe den freien Speicherplatz und installiere erneut.",
    "trashFailed": "Installiert, aber die heruntergeladene Datei konnte nicht in den Papierkorb verschoben werden: Lösche sie selbst, wenn du sie nicht mehr brauchst.",
    "damaged": "Die Datei ist beschädigt oder unvollständig: Lade sie erneut herunter.",
    "fileNotFound": "Die Datei ist nicht mehr da: Sie wurde verschoben oder gelöscht. Wähle sie an ihrem jetzigen Ort erneut aus.",
    "unsupportedType": "Diese Dateiart kann nicht installiert werden: Wähle eine Datei vom Typ .mcpack, .mcaddon, .mcworld, .mctemplate oder .zip oder einen Ordner.",
    "unsafePaths": "Die Datei versucht, außerhalb ihres eigenen Ordners zu schreiben, und wurde deshalb nicht installiert: Lade sie nur aus einer vertrauenswürdigen Quelle.",
    "unsafeSourceFolder": "Dieser Ordner liegt im Datenordner des Spiels: Wähle stattdessen die heruntergeladene Datei oder den heruntergeladenen Ordner.",
    "tooLarge": "Die Datei ist zu groß oder enthält zu viele Dateien, um sie sicher zu installieren.",
    "duplicate": "Dasselbe Paket ist zweimal in dieser Installation: Nur eine Kopie wurde installiert.",
    "javaShader": "Dies ist ein Shader-Paket für Minecraft Java Edition: Die Bedrock Edition kann es nicht verwenden."
  },
  "javaResourcePack": "Dies scheint ein Ressourcenpaket für Minecraft Java Edition zu sein. Die Bedrock Edition kann keine Java-Ressourcenpakete installieren.",
  "report": {
    "button": "Problem melden",
    "tooltip": "Sende das Manifest dieses Add-ons und den Fehler an die Entwickler, damit er behoben werden kann. Dateipfade und persönliche Daten werden nicht gesendet.",
    "sending": "Wird gesendet…",
    "sentShort": "Gemeldet",
    "sent": "Danke! Deine Meldung wurde gesendet.",
    "failed": "Die Meldung konnte nicht gesendet werden."
  },
  "section": {
    "installedItems": "Installierte Inhalte",
    "repairsApplied": "Durchgeführte Reparaturen",
    "needsAttention": "Braucht Aufmerksamkeit"
  },
  "repairs": {
    "extractedPacks_one": "{{count}} Paket aus dieser Datei entpackt",
    "extractedPacks_other": "{{count}} Pakete aus dieser Datei entpackt"
  },
  "icon": {
    "missing": "Diesem Paket fehlt ein Symbol",
    "suggest": "Wir haben eins für dich erstellt. Füge es hinzu, um es in Minecraft zu verwenden.",
    "regenerate": "Neu erzeugen",
    "save": "Symbol hinzufügen",
    "saving": "Wird hinzugefügt...",
    "saved": "Symbol zum Paket hinzugefügt.",
    "saveFailed": "Das Symbol konnte nicht hinzugefügt werden: {{error}}"
  },
  "downgrade": {
    "kept": "Die neuere installierte Version {{installed}} wurde behalten; Version {{incoming}} wurde nicht installiert.",
    "keptUnknown": "Die neuere installierte Version wurde behalten; die ältere wurde nicht installiert.",
    "title": "Ältere Versionen installieren?",
    "body": "Eine oder mehrere ausgewählte Dateien sind älter als das, was bereits installiert ist.",
    "confirm": "Ältere Versionen trotzdem installieren?",
    "button": "Ältere Versionen installieren",
    "cancelled": "Installation älterer Add-on-Versionen abgebrochen."
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "Entdecke und lade Werke der Community herunter",
  "searchPlaceholder": "Projekte durchsuchen...",
  "sortLabel": "Projekte sortieren",
  "categoryLabel": "Projektkategorien",
  "sort": {
    "updated": "Zuletzt aktualisiert",
    "newest": "Neueste",
    "popular": "Am beliebtesten",
    "random": "Zufällig"
  },
  "filters": {
    "all": "Alle Projekte",
    "addon": "Add-on",
    "texture": "Texturenpaket",
    "world": "Welt / Vorlage",
    "script": "Skript / Werkzeug",
    "skin": "Skin-Paket"
  },
  "category": {
    "addon": "Add-on",
    "texture": "Texturenpaket",
    "world": "Welt/Karte",
    "script": "Skript",
    "skin": "Skin"
  },
  "by": "von",
  "connectionError": "Verbindung zum Online-Marktplatz fehlgeschlagen.",
  "connectionErrorDesc": "Der Marktplatz-Dienst ist nicht erreichbar. Bitte prüfe deine Netzwerkverbindung und versuche es erneut.",
  "noProjects": "Keine Projekte gefunden",
  "noProjectsHint": "Passe deine Filter oder deine Suche an.",
  "showingRange": "{{first}}–{{last}} von {{total}} Projekten",
  "backToBrowse": "Zurück zur Übersicht",
  "getPack": "Paket holen",
  "tabs": {
    "description": "Beschreibung",
    "gallery": "Galerie & Medien"
  },
  "noScreenshots": "Keine Screenshots vorhanden",
  "previousScreenshot": "Vorheriger Screenshot",
  "nextScreenshot": "Nächster Screenshot",
  "projectInfo": "Projektinfos",
  "version": "Version",
  "updated": "Aktualisiert",
  "installs": "Installationen",
  "status": "Zustand",
  "verified": "Geprüft",
  "getContent": "Inhalte holen",
  "downloadCurseforge": "Von CurseForge herunterladen",
  "downloadMcpedl": "Von MCPEDL herunterladen",
  "wiki": "Wiki / Dokumentation",
  "sourceCode": "Quellcode",
  "loading": "Projekte werden geladen...",
  "loadingDetails": "Projektdetails werden geladen...",
  "noDownloadLink": "Für dieses Projekt gibt es keine CurseForge-Seite zum Herunterladen.",
  "noProjectsYet": "Der Marktplatz hat noch keine Projekte."
} satisfies TranslationTree;

export const auth = {
  "createAccount": "Erstelle dein Konto",
  "welcomeBack": "Willkommen zurück",
  "signupSubtitle": "Registriere dich bei Tessaline, um Profil und Einstellungen zu synchronisieren.",
  "signinSubtitle": "Melde dich an, um auf dein Profil und deine gespeicherten Einstellungen zuzugreifen.",
  "createAccountTab": "Konto erstellen",
  "signInTab": "Anmelden",
  "signUpWithGoogle": "Mit Google registrieren",
  "signUpWithXbox": "Mit Xbox registrieren",
  "signInWithGoogle": "Mit Google anmelden",
  "signInWithXbox": "Mit Xbox anmelden",
  "googleSignInBrowserOpened": "Ein Browserfenster für die Google-Anmeldung wurde geöffnet. Schließe die Anmeldung dort ab und kehre dann hierher zurück.",
  "googleSignInFailed": "Die Google-Anmeldung konnte nicht gestartet werden.",
  "xboxSignInBrowserOpened": "Ein Browserfenster für die Xbox-Anmeldung wurde geöffnet. Schließe die Anmeldung dort ab und kehre dann hierher zurück.",
  "xboxSignInFailed": "Die Xbox-Anmeldung konnte nicht gestartet werden.",
  "or": "oder",
  "passwordHint": "Mindestens 8 Zeichen mit einem Buchstaben und einer Ziffer.",
  "usernameHint": "3–24 Zeichen: Buchstaben, Ziffern, _, -",
  "checkingUsername": "Verfügbarkeit des Benutzernamens wird geprüft...",
  "checkingError": "Fehler beim Prüfen des Benutzernamens. Bitte versuche es erneut.",
  "usernameAvailable": "Der Benutzername ist verfügbar.",
  "usernameTaken": "Dieser Benutzername ist bereits vergeben.",
  "accountCreated": "Konto erstellt",
  "verificationSent": "Wir haben eine Bestätigungs-E-Mail an {{email}} gesendet. Du kannst dein Konto mit dem 6-stelligen Code unten oder über den Link in der E-Mail bestätigen.",
  "verificationOptions": "Wähle unten eine der Möglichkeiten, um dein Konto zu bestätigen.",
  "verificationCodeLabel": "6-stelliger Bestätigungscode",
  "verificationCodeHint": "Gib den Code aus deiner Bestätigungs-E-Mail ein.",
  "invalidVerificationCode": "Der Bestätigungscode muss genau 6 Ziffern haben.",
  "noPendingVerification": "Keine ausstehende Bestätigungs-E-Mail gefunden. Bitte erstelle dein Konto erneut.",
  "enterVerificationCode": "Gib den 6-stelligen Bestätigungscode aus deiner E-Mail ein.",
  "preferEmailLink": "Lieber den Link in der E-Mail? Klicke ihn in deinem Posteingang an und mach dann hier weiter.",
  "checkEmailTitle": "Sieh in deinen E-Mails nach",
  "checkEmailLinkSent": "Wir haben einen Bestätigungslink an {{email}} gesendet. Öffne ihn und kehre dann hierher zurück, um die Anmeldung abzuschließen.",
  "checkEmailLinkSentNoAddress": "Wir haben einen Bestätigungslink an deine E-Mail-Adresse gesendet. Öffne ihn und kehre dann hierher zurück, um die Anmeldung abzuschließen.",
  "checkEmailAutoHint": "Tessaline prüft erneut, wenn du zu diesem Fenster zurückkehrst. Keine E-Mail gefunden? Sieh im Spam-Ordner nach.",
  "forgotPassword": "Passwort vergessen?",
  "forgotDesc": "Gib deine E-Mail-Adresse ein, und wir senden dir einen Link zum Zurücksetzen deines Passworts.",
  "resetLinkSent": "Falls ein Konto {{email}} verwendet, haben wir einen Link zum Festlegen eines neuen Passworts gesendet. Öffne ihn, lege dein neues Passwort fest und melde dich dann hier an.",
  "forgotCodeDesc": "Ein Bestätigungscode wurde an deine E-Mail gesendet. Gib ihn unten zusammen mit deinem neuen Passwort ein.",
  "usernameEditHint": "Klicke auf Bearbeiten, um deinen Benutzernamen zu ändern.",
  "usernameUnchanged": "Der Benutzername wurde nicht geändert.",
  "passwordMustBeDifferent": "Das neue Passwort muss sich von deinem aktuellen Passwort unterscheiden.",
  "checkInbox": "Sieh in deinem Posteingang nach dem Code zur erneuten Bestätigung.",
  "verifyEmailBanner": "Bitte bestätige deine E-Mail-Adresse, um alle Funktionen freizuschalten.",
  "googleConnectedAs": "Verbunden als {{email}}",
  "googleConnected": "Google-Konto verbunden",
  "googleNotConnected": "Nicht verbunden",
  "connectGoogle": "Google verbinden",
  "googleConnectBrowserOpened": "Ein Browserfenster zum Verbinden mit Google wurde geöffnet. Schließe den Vorgang dort ab und kehre dann hierher zurück.",
  "googleConnectFailed": "Die Verknüpfung mit dem Google-Konto konnte nicht gestartet werden.",
  "xboxConnectedAs": "Verbunden als {{email}}",
  "xboxConnected": "Xbox-Konto verbunden",
  "xboxNotConnected": "Nicht verbunden",
  "connectXbox": "Xbox verbinden",
  "xboxConnectBrowserOpened": "Ein Browserfenster zum Verbinden mit Xbox wurde geöffnet. Schließe den Vorgang dort ab und kehre dann hierher zurück.",
  "xboxConnectFailed": "Die Verknüpfung mit dem Xbox-Konto konnte nicht gestartet werden."
} satisfies TranslationTree;

export const avatar = {
  "formatHint": "PNG, JPG, JPEG, WEBP · max. 2 MB · auf 512×512 zugeschnitten und skaliert",
  "uploadCustom": "Eigenen Avatar hochladen",
  "customAvatarAlt": "Eigener Avatar",
  "custom": "Eigener",
  "avatarAlt": "Profilbild"
} satisfies TranslationTree;

export const section = {
  "profile": "Profil",
  "security": "Sicherheit",
  "avatar": "Profilbild",
  "avatarDesc": "Verwende einen eingebauten Avatar oder lade ein eigenes Profilbild hoch",
  "identity": "Identität",
  "privacy": "Privatsphäre",
  "changePassword": "Passwort ändern",
  "changePasswordDesc": "Gib dein aktuelles Passwort ein, wähle ein neues und bestätige dann mit einem Code per E-Mail",
  "accountEmail": "Konto-E-Mail",
  "accountEmailDesc": "Die mit diesem Konto verknüpfte E-Mail-Adresse",
  "googleAccount": "Google-Konto",
  "googleAccountDesc": "Verknüpfe ein Google-Konto für eine schnellere Anmeldung",
  "xboxAccount": "Xbox-Konto",
  "xboxAccountDesc": "Verknüpfe ein Xbox-Konto für eine schnellere Anmeldung"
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
