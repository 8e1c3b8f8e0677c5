// es-MX texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "Administra paquetes, mundos y skins de Minecraft: Bedrock Edition"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "Panel",
  "addons": "Complementos",
  "worlds": "Mundos",
  "profiles": "Perfiles",
  "install": "Instalar",
  "settings": "Configuración",
  "skins": "Skins",
  "marketplace": "Tienda"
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
  "backupNeedsAttention": "El respaldo en la nube requiere atención"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google Drive",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "Mantén la app abierta un momento.",
        "checkingBackup": "Comprobando la copia elegida antes de restaurar.",
        "cleaningUpRestore": "Limpiando y finalizando la restauración.",
        "countOf": "{{completed}} de {{total}}",
        "lookingForChanges": "Buscando cambios que sincronizar.",
        "puttingFilesBack": "Devolviendo tus archivos a su sitio.",
        "restoringFiles": "Restaurando archivos: {{countText}}",
        "scanning": "Analizando elementos: {{countText}}",
        "sendingChanges": "Enviando los archivos modificados a la nube.",
        "uploadingFiles": "Subiendo archivos: {{countText}}",
        "wrappingUp": "Terminando y guardando el estado final.",
        "writingSnapshot": "Escribiendo los detalles de la versión de la copia."
      },
      "title": "Respaldo en la nube",
      "description": "Respalda tus mundos, paquetes y skins en tu propio almacenamiento en la nube.",
      "unavailableTitle": "El respaldo en la nube no está disponible",
      "health": {
        "reconnect": {
          "title": "Vuelve a conectar {{provider}} para seguir haciendo copias",
          "desc": "El acceso a tu cuenta de {{provider}} caducó o se retiró. Tus copias existentes están a salvo. Vuelve a conectarla una vez y todos tus dispositivos con sesión iniciada podrán usarla de nuevo."
        },
        "off": {
          "title": "La copia en la nube está desactivada",
          "desc": "No se está copiando nada nuevo. Tus copias existentes siguen en {{provider}}."
        },
        "quota": {
          "title": "Tu almacenamiento de {{provider}} está lleno",
          "desc": "No se pudo guardar la última copia. Libera espacio en {{provider}}, copia menos cosas o conserva menos puntos de copia, y vuelve a intentarlo."
        },
        "restoreAvailable": {
          "title": "Hay copias que no están en esta PC",
          "desc": "Tu {{provider}} tiene mundos o paquetes que faltan aquí. Restáuralos para recuperarlos."
        },
        "failing": {
          "title": "La última copia no terminó",
          "desc": "Motivo: {{error}}",
          "retry": "Lo volveremos a intentar {{when}}."
        },
        "firstBackup": {
          "title": "Listo para tu primera copia",
          "desc": "Revisa abajo qué se va a copiar y luego haz tu primera copia. La primera puede tardar si tienes mundos grandes."
        },
        "stale": {
          "title": "Tu última copia fue {{time}}",
          "desc": "Hace tiempo que no se copia nada. Deja la aplicación abierta a la hora de la copia o haz una copia ahora."
        },
        "protected": {
          "title": "Tu contenido tiene copia",
          "desc": "Última copia {{time}}, guardada en {{provider}}.",
          "descNoDate": "Guardado en {{provider}}."
        },
        "catchUpNote": "Si la aplicación está cerrada a esa hora, la copia se hace la próxima vez que se abra.",
        "factItems": "Elementos en la copia",
        "factLast": "Última copia",
        "factNext": "Próxima copia",
        "factPoints": "Puntos de copia",
        "minecraftBlocksBackup": "Cierra Minecraft para hacer la copia. Copiar con el juego abierto podría guardar un mundo a medio escribir.",
        "minecraftOpen": "Minecraft está abierto. Las copias esperan a que lo cierres.",
        "never": "Nunca",
        "nextManual": "Solo cuando elijas Hacer copia ahora",
        "nextStartup": "Al iniciar la aplicación",
        "retryAt": "Reintento {{when}}",
        "startFirstBackup": "Hacer la primera copia",
        "turnOn": "Activar la copia en la nube",
        "whenOn": "{{day}} a las {{time}}",
        "whenToday": "hoy a las {{time}}",
        "whenTomorrow": "mañana a las {{time}}"
      },
      "backupNow": "Hacer copia ahora",
      "backupVersions": "Puntos de copia guardados",
      "connected": "{{provider}} conectado.",
      "connectedWithEmail": "{{provider}} conectado ({{email}}).",
      "connection": "Conexión",
      "dismiss": "Descartar",
      "enableByos": "Activar la copia en la nube",
      "saved": "Guardado",
      "storageCalculating": "Almacenamiento de copias usado por esta aplicación: calculando...",
      "storageProvider": "Proveedor de almacenamiento",
      "storageUnavailable": "Almacenamiento de copias usado por esta aplicación: no disponible.",
      "storageUsed": "Almacenamiento de copias usado por esta aplicación: {{bytes}}{{updating}}",
      "switchProviderDesc": "Las copias van a un solo proveedor a la vez. Cambiarlo afecta a todos tus dispositivos con sesión iniciada.",
      "turnOffDesc": "Desactivada, no se copia nada nuevo. Tus copias existentes se conservan.",
      "whatToBackup": "Qué copiar",
      "whatToBackupDesc": "Elige qué tipos de contenido y qué elementos entran en tus copias.",
      "scopeKeepNote": "Desmarcar un tipo detiene sus copias nuevas. Las copias ya guardadas se quedan hasta que caducan.",
      "retentionOptions": {
        "5": "5 puntos de copia (mínimo almacenamiento en la nube)",
        "10": "10 puntos de copia (recomendado)",
        "15": "15 puntos de copia (historial máximo)"
      },
      "retentionOptionsCustom_one": "{{count}} punto de copia",
      "retentionOptionsCustom_many": "{{count}} de puntos de copia",
      "retentionOptionsCustom_other": "{{count}} puntos de copia",
      "retentionSpan": {
        "days_one": "Con copias diarias puedes volver atrás al menos {{count}} día. Los días sin cambios no usan ningún punto de copia.",
        "days_many": "Con copias diarias puedes volver atrás al menos {{count}} de días. Los días sin cambios no usan ningún punto de copia.",
        "days_other": "Con copias diarias puedes volver atrás al menos {{count}} días. Los días sin cambios no usan ningún punto de copia.",
        "weeks_one": "Con copias semanales puedes volver atrás al menos {{count}} semana. Las semanas sin cambios no usan ningún punto de copia.",
        "weeks_many": "Con copias semanales puedes volver atrás al menos {{count}} de semanas. Las semanas sin cambios no usan ningún punto de copia.",
        "weeks_other": "Con copias semanales puedes volver atrás al menos {{count}} semanas. Las semanas sin cambios no usan ningún punto de copia.",
        "untimed": "Cada copia que encuentra cambios usa un punto de copia. Al llegar al límite, se elimina el más antiguo."
      },
      "account": {
        "resolving": "Cargando la conexión de tu cuenta…",
        "unavailable": "El servicio de conexión no está disponible. Tus copias están a salvo; lo volveremos a intentar.",
        "migration_conflict": "Este dispositivo tiene otra conexión en la nube. Elige cuál usar.",
        "legacy_owner_required": "Confirma que la conexión guardada en este dispositivo pertenece a tu cuenta.",
        "disconnect_pending": "La desconexión está pendiente y se reintentará cuando haya conexión.",
        "description": "La conexión con tu almacenamiento se guarda en tu cuenta para que todos tus dispositivos con sesión iniciada puedan usarla.",
        "reconnect": "Volver a conectar {{provider}}",
        "replace": "Reemplazar la conexión de la cuenta",
        "replaceConfirm": "¿Reemplazar la conexión de todos los dispositivos por la de este dispositivo? Las copias existentes se conservarán.",
        "retryDisconnect": "Reintentar la desconexión",
        "saved": "Tu conexión se ha guardado de forma segura en tu cuenta.",
        "useAccount": "Usar la conexión de la cuenta",
        "associate": "Guardar en esta cuenta"
      },
      "setup": {
        "title": "Haz copia de tus mundos y paquetes",
        "desc": "Tessaline guarda copias de tus mundos, paquetes y skins en tu propio Google Drive o Dropbox. Los archivos se quedan en tu almacenamiento y puedes restaurarlos en esta PC o en otra.",
        "step1": "Conecta tu almacenamiento",
        "step2": "Elige qué copiar",
        "step3": "Haz tu primera copia",
        "connectHint": "Conectar e iniciar sesión"
      },
      "itemScope": {
        "modeLabel": "Elementos que copiar",
        "everything": "Todos los elementos de los tipos marcados",
        "everythingDesc": "Los elementos nuevos de estos tipos se copian automáticamente. Aun así puedes omitir elementos concretos.",
        "chosen": "Copiar solo los elementos que elija",
        "chosenDesc": "Solo los elementos que elijas. Los nuevos no se copian hasta que los añadas.",
        "skippedTitle": "Elementos omitidos",
        "skippedCount": "Omitidos: {{count}}",
        "skippedNone": "No se omite nada.",
        "includedCount": "Activados uno a uno: {{count}}",
        "chooseSkipped": "Elegir elementos que omitir",
        "chosenTitle": "Elementos elegidos",
        "chosenCount": "Elegidos: {{count}}",
        "chosenNone": "Aún no has elegido nada, así que no se copiará nada.",
        "chooseItems": "Elegir elementos",
        "typesLabel": "Tipos que copiar",
        "typesLockedNote": "Los tipos se aplican al copiar todos los elementos. Con elementos elegidos, solo se copia lo que escojas.",
        "localNote": "Los elementos que eliges u omites se guardan solo en esta PC.",
        "saveFailed": "No se pudo guardar el ajuste.",
        "picker": {
          "titleSkip": "Elegir elementos que omitir",
          "titleChoose": "Elegir elementos que copiar",
          "descSkip": "Marca lo que no quieras en tus copias. Todo lo demás se copia, incluidos los elementos que añadas más tarde.",
          "descChoose": "Solo se copian los elementos marcados. Los que añadas más tarde no se copian hasta que los marques aquí.",
          "dev": "Desarrollo",
          "empty": "No se encontraron mundos, paquetes ni skins en esta PC.",
          "keepNote": "Las copias ya guardadas de los elementos omitidos se quedan hasta que salgan de tus puntos de copia.",
          "loadFailed": "No se pudieron listar los elementos de esta PC: {{error}}",
          "loading": "Buscando tus mundos, paquetes y skins…",
          "needOne": "Marca al menos un elemento.",
          "noMatches": "Ningún elemento coincide con tu búsqueda.",
          "search": "Buscar por nombre",
          "skipNone": "No se omite nada. Se copian los {{total}} elementos.",
          "skipSummary": "Omitiendo {{count}} de {{total}}",
          "skippedTag": "Omitido",
          "summary": "Se copiarán: {{count}} de {{total}}",
          "filter": {
            "all": "Todo",
            "worlds": "Mundos",
            "addons": "Complementos",
            "resource": "Recursos",
            "behavior": "Comportamiento",
            "skins": "Aspectos"
          }
        }
      },
      "progress": {
        "backupInProgress": "Copia en curso",
        "checkingFiles": "Comprobando tus archivos",
        "finishingBackup": "Terminando la copia",
        "finishingRestore": "Terminando la restauración",
        "preparingRestore": "Preparando la restauración",
        "restoreInProgress": "Restauración en curso",
        "restoring": "Restaurando tus archivos",
        "saving": "Guardando tu copia",
        "uploading": "Subiendo los archivos modificados",
        "workingOnBackup": "Trabajando en tu copia"
      },
      "schedule": {
        "title": "Programación e historial",
        "desc": "Cuándo se hacen las copias y cuántos puntos de copia se conservan.",
        "label": "Programación",
        "manualOnly": "Solo manual",
        "daily": "Diaria",
        "weekly": "Semanal",
        "startupOnly": "Solo al iniciar",
        "dailyBackupTime": "Hora de la copia diaria",
        "weeklyBackupDay": "Día de la copia semanal",
        "weeklyBackupTime": "Hora de la copia semanal"
      },
      "scope": {
        "worlds": "Mundos",
        "resourcePacks": "Paquetes de recursos",
        "behaviorPacks": "Paquetes de comportamiento",
        "skins": "Aspectos",
        "includeDevPacks": "Incluir paquetes de desarrollo"
      },
      "recovery": {
        "title": "Centro de recuperación",
        "restoreFromBackup": "Restaurar desde copia de seguridad",
        "refreshList": "Actualizar lista",
        "restoreEverything": "Restaurar todo",
        "restoreEverythingDesc": "Recuperar cada elemento guardado que falte o esté desactualizado en esta PC",
        "restoreSelected_one": "Restaurar selección ({{count}})",
        "restoreSelected_many": "Restaurar selección ({{count}})",
        "restoreSelected_other": "Restaurar selección ({{count}})",
        "searchPlaceholder": "Buscar por nombre...",
        "clearSearch": "Borrar búsqueda",
        "filterAll": "Todo el contenido",
        "filterWorlds": "Mundos",
        "filterResourcePacks": "Paquetes de recursos",
        "filterBehaviorPacks": "Paquetes de comportamiento",
        "filterSkins": "Aspectos",
        "sortLabel": "Ordenar por",
        "sortRecent": "Copiados recientemente",
        "sortName": "Nombre (A-Z)",
        "sortVersions": "Número de versiones",
        "savedItems": "Elementos guardados",
        "selectAllShown": "Seleccionar todos los elementos mostrados",
        "selectedCount_one": "{{count}} seleccionado",
        "selectedCount_many": "{{count}} seleccionados",
        "selectedCount_other": "{{count}} seleccionados",
        "itemCount_one": "Elementos: {{count}}",
        "itemCount_many": "Elementos: {{count}}",
        "itemCount_other": "Elementos: {{count}}",
        "selectItem": "Seleccionar {{name}}",
        "versionCount_one": "{{count}} versión",
        "versionCount_many": "{{count}} versiones",
        "versionCount_other": "{{count}} versiones",
        "lastBackup": "Última copia: {{date}}",
        "versionTimeline": "Versiones de la copia",
        "latestVersion": "Más reciente",
        "changedFilesCount_one": "Archivos modificados: {{count}}",
        "changedFilesCount_many": "Archivos modificados: {{count}}",
        "changedFilesCount_other": "Archivos modificados: {{count}}",
        "restoreToMinecraft": "Restaurar en Minecraft",
        "inProgress": "Recuperación en curso",
        "preparing": "Preparando la recuperación",
        "noItemSelected": "Selecciona un elemento de la lista para ver su historial de versiones y sus opciones de recuperación.",
        "noMatchingItems": "Ningún elemento coincide con tu filtro o búsqueda.",
        "noSavedItems": "Todavía no hay versiones de copia disponibles. Haz primero una copia de seguridad y vuelve aquí para explorar los elementos guardados o recuperarlos más tarde.",
        "noSavedItemsYet": "Aún no hay elementos guardados",
        "itemTypeWorld": "Mundo",
        "itemTypeResource": "Paquete de recursos",
        "itemTypeBehavior": "Paquete de comportamiento",
        "itemTypeSkin": "Aspecto",
        "itemFallback": "Elemento",
        "statusModifiedLocally": "Modificado localmente",
        "statusNotOnDevice": "No instalado actualmente",
        "statusNewerInCloud": "Versión más reciente en la nube",
        "statusInSync": "Todo está sincronizado",
        "descModifiedLocallyWorld": "Tu mundo en esta PC es distinto de esta copia. Antes de cambiar nada, elegirás si restaurarlo como una copia aparte o reemplazarlo.",
        "descModifiedLocallyItem": "La copia de esta PC es distinta de esta copia de seguridad. Antes de cambiar nada, elegirás si conservarla o reemplazarla.",
        "descNotOnDevice": "Este elemento está guardado en tu copia de seguridad pero falta en Minecraft. Restáuralo para instalarlo.",
        "descNewerInCloud": "Esta versión de la copia tiene cambios que no se han aplicado localmente. Restáurala para actualizar.",
        "descInSync": "Tus archivos locales coinciden con esta instantánea de la copia. No hace falta recuperar nada.",
        "everythingInSync": "Todo está sincronizado",
        "exportAsWorld": "Exportar como .mcworld",
        "exportAsPack": "Exportar como .mcpack",
        "exportSuccess": "{{name}} se exportó correctamente",
        "exportFailed": "No se pudo exportar: {{error}}",
        "missingContentBanner": "Algunos elementos guardados no están en esta PC. Restaura todo para recuperarlos o elige elementos abajo.",
        "minecraftBlocksRestore": "Cierra Minecraft para restaurar. Restaurar con el juego abierto podría dañar tus mundos.",
        "started": "Recuperación iniciada",
        "done": "Restauración completada.",
        "copyNote": "Los mundos restaurados como copias aparecen en tu lista de mundos con «(Restored» y la fecha tras su nombre.",
        "partial": "La restauración terminó, pero algunos archivos no se pudieron restaurar. Inténtalo de nuevo o restaura esos elementos de uno en uno.",
        "selectVersion": "Selecciona una versión de la copia antes de restaurar.",
        "selectItemFirst": "Selecciona al menos un elemento para restaurar.",
        "chooseVersion": "Elige la versión de la copia",
        "loadFailed": "No se pudieron cargar las versiones de la copia: {{error}}",
        "confirm": {
          "recoverAllTitle": "Recuperar todos los elementos",
          "restoreSelectedTitle_one": "Restaurar elementos seleccionados ({{count}})",
          "restoreSelectedTitle_many": "Restaurar elementos seleccionados ({{count}})",
          "restoreSelectedTitle_other": "Restaurar elementos seleccionados ({{count}})",
          "restoringFrom": "Restaurando todos los elementos desde:",
          "snapshotLabel": "Punto de copia",
          "changedFiles_one": "{{count}} archivo modificado",
          "changedFiles_many": "{{count}} archivos modificados",
          "changedFiles_other": "{{count}} archivos modificados",
          "restoreFromSummary": "Comprueba qué cambiará en esta PC antes de restaurar.",
          "statInSync": "Sincronizados",
          "statToRestore": "Por restaurar",
          "statConflicts": "Conflictos",
          "noConflicts": "Se restaurarán {{missing}} elemento(s) que faltan y se actualizarán {{pending}} elemento(s) desde tu copia. Los elementos ya actualizados no cambiarán.",
          "hasConflicts_one": "{{count}} elemento tiene cambios locales que difieren de la copia.",
          "hasConflicts_many": "{{count}} elementos tienen cambios locales que difieren de la copia.",
          "hasConflicts_other": "{{count}} elementos tienen cambios locales que difieren de la copia.",
          "policyTitle": "Regla de resolución de conflictos",
          "policySafe": "Modo seguro (recomendado)",
          "policySafeDesc": "Restaurar los mundos en conflicto como copias nuevas y conservar los paquetes/aspectos locales. No se sobrescribirá ningún trabajo local.",
          "policySkip": "Omitir elementos en conflicto",
          "policySkipDesc": "Restaurar solo los elementos que faltan. Mantener intactos todos los mundos, paquetes y aspectos modificados localmente.",
          "policyCustom": "Revisar cada elemento",
          "policyCustomDesc": "Abrir el resolutor de conflictos elemento por elemento para decidir qué hacer con cada uno.",
          "policyOverwrite": "Sobrescribir todos los cambios locales",
          "policyOverwriteDesc": "Reemplazar todos los archivos locales por las versiones de la copia. Atención: se perderán los cambios locales no guardados.",
          "proceed": "Continuar con la recuperación",
          "selectedNotInSnapshot_one": "{{count}} elemento seleccionado no está en este punto de copia y no se restaurará. Elige otro punto de copia arriba o restáuralo desde su propio historial de versiones.",
          "selectedNotInSnapshot_many": "{{count}} elementos seleccionados no están en este punto de copia y no se restaurarán. Elige otro punto de copia arriba o restáuralos desde su propio historial de versiones.",
          "selectedNotInSnapshot_other": "{{count}} elementos seleccionados no están en este punto de copia y no se restaurarán. Elige otro punto de copia arriba o restáuralos desde su propio historial de versiones."
        },
        "conflicts": {
          "title": "Resolver conflictos de restauración",
          "desc": "Elige cómo resolver los conflictos antes de restaurar.",
          "filesCount_one": "{{count}} archivo en conflicto detectado",
          "filesCount_many": "{{count}} archivos en conflicto detectados",
          "filesCount_other": "{{count}} archivos en conflicto detectados",
          "restoreAsCopy": "Restaurar como copia nueva (opción segura)",
          "restoreAsCopyDesc": "Restaura una copia aparte del mundo para que tu mundo local actual quede a salvo e intacto.",
          "overwriteLocal": "Sobrescribir el mundo local",
          "overwriteLocalDesc": "Reemplaza por completo el mundo local con la versión de la copia.",
          "overwriteLocalPack": "Sobrescribir el paquete local",
          "overwriteLocalPackDesc": "Reemplaza por completo los archivos del paquete local con la versión de la copia.",
          "overwriteLocalSkin": "Sobrescribir el aspecto local",
          "overwriteLocalSkinDesc": "Reemplaza por completo el aspecto local con la versión de la copia.",
          "skip": "Omitir",
          "skipDesc": "Conservar el mundo local actual y no restaurarlo.",
          "skipPack": "Omitir paquete",
          "skipPackDesc": "Conservar el paquete local actual y no restaurarlo.",
          "skipSkin": "Omitir aspecto",
          "skipSkinDesc": "Conservar el aspecto local actual y no restaurarlo.",
          "apply": "Aplicar y restaurar"
        }
      },
      "toggle": {
        "title": "Incluir en la copia en la nube",
        "hint": "Elige si la copia en la nube incluye este elemento. Esto tiene prioridad sobre los ajustes por tipo.",
        "never": "Aún sin copia",
        "backedUp": "Copiado {{when}}",
        "outdated": "Cambios sin copiar · última copia {{when}}",
        "versionHistory": "Historial de versiones",
        "versionHistoryHint": "Ver y restaurar versiones guardadas anteriores",
        "saveFailed": "No se pudo guardar el ajuste."
      }
    },
    "accountTitle": "Cuenta",
    "accountDesc": "Tu cuenta mantiene tus perfiles y configuración iguales en todos tus dispositivos.",
    "accountUnavailableTitle": "Las cuentas no están disponibles",
    "signedInAs": "Sesión iniciada como {{name}}",
    "notSignedIn": "Sin sesión iniciada",
    "manageAccount": "Administrar cuenta",
    "syncMetadataTitle": "Sincronización en la nube (solo metadatos)",
    "syncUnavailableTitle": "La sincronización en la nube no está disponible",
    "sync": "Sincronización en la nube",
    "syncDesc": "Sincroniza automáticamente los perfiles de complementos y los metadatos de los paquetes con tu cuenta en la nube, y descarga los datos más recientes al iniciar la aplicación.",
    "signInToEnable": "Inicia sesión para activar esta función.",
    "statusOnline": "Estado de la nube: en línea",
    "statusDisabled": "Estado de la nube: desactivado",
    "uploading_one": "Subiendo {{count}} cambio pendiente",
    "uploading_other": "Subiendo {{count}} cambios pendientes",
    "lastSynced": "Última sincronización: {{date}}",
    "syncProfiles": "Sincronizar perfiles de complementos",
    "syncProfilesDesc": "Guarda y sincroniza tus perfiles de complementos en la nube.",
    "syncPacks": "Sincronizar paquetes",
    "syncPacksDesc": "Guarda y sincroniza los metadatos de los paquetes en la nube (complementos, paquetes de recursos y paquetes de comportamiento).",
    "syncFrequency": "Frecuencia de sincronización",
    "syncFrequencyDesc": "Elige cuándo sincroniza la aplicación tus datos con la nube. Todas las opciones de intervalo sincronizan también al iniciar.",
    "syncTrigger": {
      "onEachEdit": "Con cada cambio",
      "onStartupOnly": "Solo al iniciar",
      "every15m": "Cada 15 minutos",
      "every30m": "Cada 30 minutos",
      "every1h": "Cada hora",
      "every2h": "Cada 2 horas"
    },
    "gate": {
      "title": "Inicia sesión para usar la nube",
      "description": "Inicia sesión en tu cuenta de Tessaline para sincronizar perfiles de complementos y metadatos de paquetes entre dispositivos y para configurar copias de seguridad en la nube.",
      "signInButton": "Iniciar sesión"
    },
    "uploading_many": "Subiendo {{count}} cambios pendientes"
  },
  "language": {
    "fallbackMessage": "No se encontró el archivo de traducción, se usa inglés",
    "failedChange": "No se pudo cambiar el idioma",
    "title": "Idioma",
    "description": "El idioma de la interfaz. Los textos de los paquetes y mundos conservan su propio idioma.",
    "systemOption": "Idioma del sistema",
    "note": "Los mensajes que proceden de los archivos del juego se muestran tal cual."
  },
  "title": "Configuración",
  "subtitle": "Configura Tessaline a tu gusto",
  "notAvailableInBuild": "Esta parte de la aplicación aún no está disponible en esta versión.",
  "tabs": {
    "appearance": "Apariencia",
    "installation": "Instalación",
    "skinEditor": "Editor de skins",
    "updates": "Actualizaciones",
    "cloud": "Nube",
    "directories": "Carpetas",
    "language": "Idioma",
    "about": "Acerca de"
  },
  "appearance": {
    "title": "Apariencia",
    "description": "Elige cómo se ve la interfaz. Los cambios se aplican al instante.",
    "interfaceStyle": "Estilo de la interfaz",
    "interfaceStyleDesc": "El aspecto general de la aplicación.",
    "workshop": "Taller",
    "classic": "Clásico",
    "bedrock": "Bedrock",
    "accentColor": "Color de acento",
    "accentColorDesc": "Se usa en resaltados, botones y selecciones del estilo actual.",
    "accentOptions": {
      "green": "Verde",
      "brown": "Café",
      "blue": "Azul",
      "red": "Rojo",
      "violet": "Violeta"
    },
    "colorMode": "Modo de color",
    "colorModeDesc": "Seguir al sistema o usar siempre colores oscuros o claros.",
    "colorModeOptions": {
      "system": "Sistema",
      "dark": "Oscuro",
      "light": "Claro"
    },
    "interfaceSize": "Tamaño de la interfaz",
    "interfaceSizeDesc": "Hace el texto y los controles más pequeños o más grandes.",
    "interfaceSizeNames": {
      "compact": "Compacto",
      "default": "Predeterminado",
      "comfortable": "Cómodo"
    },
    "interfaceSizeReset": "Restablecer",
    "interfaceSizeError": "No se pudo cambiar el tamaño de la interfaz.",
    "emberCompanion": "Ember, la gata",
    "emberCompanionDesc": "Una gatita que vive en el tema Bedrock. Explora la app, toma siestas, juega y reacciona a lo que haces. Acaríciala, tócale la nariz o cárgala.",
    "holidayDecorations": "Decoración navideña",
    "holidayDecorationsDesc": "Nieve en la barra de título y en el botón del Marketplace durante las fiestas de invierno, y un gorro festivo para Ember. Se muestra del 1 de diciembre al 6 de enero."
  },
  "installation": {
    "title": "Instalación",
    "description": "Qué ocurre al instalar paquetes, complementos y mundos.",
    "moveSourceToTrash": {
      "label": "Mover los archivos instalados a la papelera",
      "description": "Tras una instalación correcta, los archivos de origen se mueven a la papelera."
    },
    "downgradeBehavior": "Versiones anteriores",
    "downgradeBehaviorDesc": "Qué hacer cuando una instalación sustituiría un paquete por una versión más antigua.",
    "downgradeBehaviorOptions": {
      "ask": "Preguntar siempre",
      "allow": "Permitir siempre"
    },
    "historyRetention": "Registro de instalaciones",
    "historyRetentionDesc": "Cuántas instalaciones conserva el registro de la página Instalar.",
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
    "description": "Valores predeterminados del editor de skins de la página Skins.",
    "canvasSection": "Lienzo",
    "editingSection": "Edición",
    "recentSection": "Elementos recientes",
    "defaultView": "Vista predeterminada",
    "defaultViewDesc": "La vista con la que se abre el editor.",
    "defaultViewOptions": {
      "2d": "Textura",
      "3d": "Modelo"
    },
    "showGrid": "Cuadrícula de píxeles",
    "showGridDesc": "Muestra la cuadrícula sobre la textura al abrir el editor.",
    "gridColor": "Color de la cuadrícula",
    "gridColorOptions": {
      "white": "Blanco",
      "black": "Negro"
    },
    "gridStyle": "Intensidad de la cuadrícula",
    "gridStyleOptions": {
      "subtle": "Suave",
      "normal": "Normal",
      "strong": "Intensa"
    },
    "canvasTheme": "Fondo del lienzo",
    "canvasThemeDesc": "El tablero de ajedrez detrás de los píxeles transparentes.",
    "canvasThemeOptions": {
      "light": "Claro",
      "dark": "Oscuro"
    },
    "previewBackground": "Fondo de la vista previa",
    "previewBackgroundOptions": {
      "transparent": "Transparente",
      "dark": "Oscuro",
      "light": "Claro"
    },
    "historyLimit": "Historial de deshacer",
    "historyLimitDesc": "Cuántos pasos puedes deshacer en cada skin.",
    "historySteps": "{{count}} pasos",
    "autosaveDelay": "Guardado automático",
    "autosaveDelayDesc": "Cuánto tarda en guardarse tu trabajo tras un cambio.",
    "autosaveDelayOptions": {
      "fast": "Rápido",
      "normal": "Normal",
      "relaxed": "Pausado"
    },
    "recentSkinsLimit": "Skins recientes",
    "recentSkinsLimitDesc": "Cuántos skins abiertos recientemente recuerda el editor.",
    "recentSkinsCount": "{{count}} skins",
    "clearRecent": "Borrar listas recientes",
    "clearRecentDesc": "Olvida los skins abiertos o los colores usados recientemente.",
    "clearRecentSkins": "Borrar skins",
    "clearRecentColors": "Borrar colores",
    "recentSkinsCleared": "Skins recientes borrados",
    "recentColorsCleared": "Colores recientes borrados",
    "reset": "Restablecer preferencias",
    "resetDesc": "Devuelve cada preferencia del editor de skins a su valor predeterminado.",
    "resetButton": "Restablecer a valores predeterminados",
    "resetDone": "Preferencias del editor de skins restablecidas",
    "saveFailed": "No se pudo guardar el ajuste del editor de skins. Vuelve a intentarlo."
  },
  "updates": {
    "title": "Actualizaciones",
    "description": "Cómo se mantiene Tessaline al día.",
    "autoDownload": "Descargar actualizaciones en automático",
    "autoDownloadDesc": "Las versiones nuevas se descargan en segundo plano y se instalan cuando tú quieras.",
    "autoDownloadOpts": {
      "on": "Activado",
      "off": "Desactivado"
    }
  },
  "directories": {
    "title": "Carpetas del juego",
    "description": "Las carpetas de Minecraft cuyos paquetes y mundos muestra Tessaline.",
    "warning": "Cambia estas carpetas solo si Minecraft guarda sus datos en otro lugar. El contenido de las carpetas que ya no aparezcan no se mostrará.",
    "primary": "Principal",
    "shared": "Compartida",
    "profile": "Perfil",
    "loading": "Cargando carpetas...",
    "none": "No se encontró ninguna carpeta del juego.",
    "open": "Abrir carpeta",
    "change": "Cambiar",
    "chooseFolder": "Elegir carpeta",
    "remove": "Eliminar",
    "removeNamed": "Eliminar {{path}}",
    "addFolders": "Agregar carpetas",
    "resetToDefault": "Restablecer a predeterminadas",
    "unavailableTitle": "Las carpetas del juego no están disponibles"
  },
  "about": {
    "title": "Acerca de",
    "version": "Versión {{version}}",
    "description": "Tessaline administra los paquetes, complementos, mundos y skins de Minecraft: Bedrock Edition en esta computadora.",
    "changelog": "Novedades",
    "community": "Comunidad",
    "legal": "Información legal",
    "read": "Leer",
    "feedback": {
      "title": "Enviar comentarios",
      "description": "Cuéntanos qué funciona bien y qué podría mejorar. Lleva menos de un minuto.",
      "openButton": "Enviar comentarios",
      "formTitle": "Comparte tu opinión",
      "formDescription": "Valora tu experiencia y agrega un comentario si quieres.",
      "ratingPrompt": "¿Cómo valorarías Tessaline?",
      "starLabel_one": "{{count}} estrella",
      "starLabel_other": "{{count}} estrellas",
      "commentLabel": "Comentarios adicionales (opcional)",
      "commentPlaceholder": "Lo que te gustó, lo que no o lo que te gustaría ver después...",
      "counter": "{{count}} / 1200",
      "submit": "Enviar opinión",
      "chooseRating": "Elige una valoración con estrellas antes de enviar.",
      "thanks": "¡Gracias por tu opinión!",
      "error": "Error: {{error}}",
      "starLabel_many": "{{count}} estrellas"
    },
    "discord": "Comunidad de Discord",
    "discordDesc": "Únete a nuestro servidor para compartir creaciones, recibir ayuda y estar al tanto de las novedades.",
    "joinDiscord": "Unirse a Discord",
    "kofi": "Apoya el proyecto",
    "kofiDesc": "Tessaline se hace en el tiempo libre. Una pequeña donación ayuda a mantenerlo.",
    "supportButton": "Donar",
    "privacyPolicy": "Política de privacidad",
    "privacyPolicyDesc": "Qué guarda y envía Tessaline, y por qué.",
    "terms": "Condiciones del servicio",
    "termsDesc": "Las condiciones de uso de Tessaline y de sus servicios en línea."
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Cargando...",
  "cancel": "Cancelar",
  "selectAll": "Seleccionar todo",
  "deselectAll": "Deseleccionar todo",
  "close": "Cerrar",
  "saving": "Guardando...",
  "enabled": "Activado",
  "disabled": "Desactivado",
  "signIn": "Iniciar sesión",
  "refresh": "Actualizar",
  "select": "Seleccionar",
  "clear": "Borrar",
  "dismiss": "Descartar",
  "delete": "Eliminar",
  "tryAgain": "Intentar de nuevo",
  "peekInside": "Ver contenido",
  "openFolder": "Abrir carpeta",
  "prev": "Anterior",
  "next": "Siguiente",
  "showingRange": "{{first}}–{{last}} de {{total}}",
  "failedDismissCloudMetadata": "No se pudieron descartar los metadatos en la nube: {{error}}",
  "exportedFailed": "Exportados: {{exported}}, con error: {{failed}}",
  "save": "Guardar",
  "rename": "Renombrar",
  "manage": "Administrar",
  "collapse": "Contraer",
  "expand": "Expandir",
  "on": "Activado",
  "off": "Desactivado",
  "yes": "Sí",
  "no": "No",
  "unknown": "Desconocido",
  "error": "Error",
  "unexpectedError": "Error inesperado",
  "duplicate": "Duplicar",
  "discard": "Descartar",
  "applying": "Aplicando...",
  "doNotApply": "No aplicar",
  "applySubset": "Aplicar los paquetes instalados",
  "reset": "Restablecer",
  "createAccount": "Crear cuenta",
  "verifyAndSignIn": "Verificar código e ir a iniciar sesión",
  "usedEmailLink": "Usé el enlace del correo, ir a iniciar sesión",
  "resendVerification": "Reenviar correo de verificación",
  "backToCreateAccount": "Volver a crear cuenta",
  "iveVerifiedEmail": "Ya verifiqué mi correo",
  "useDifferentAccount": "Usar otra cuenta",
  "backToSignIn": "Volver a iniciar sesión",
  "sendResetEmail": "Enviar correo de restablecimiento",
  "resetPassword": "Restablecer contraseña",
  "show": "Mostrar",
  "hide": "Ocultar",
  "signOut": "Cerrar sesión",
  "resendEmail": "Reenviar correo",
  "uploading": "Subiendo...",
  "saveChanges": "Guardar cambios",
  "resendCode": "Reenviar código",
  "sendNewCode": "Enviar código nuevo",
  "sendVerificationCode": "Enviar código de verificación",
  "verifyAndUpdate": "Verificar y cambiar",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "Desconectar"
} satisfies TranslationTree;

export const colorPicker = {
  "open": "Elegir color",
  "area": "Saturación y brillo",
  "hue": "Tono",
  "hex": "Color hexadecimal",
  "red": "Rojo",
  "green": "Verde",
  "blue": "Azul"
} satisfies TranslationTree;

export const button = {
  "export": "Exportar",
  "delete": "Eliminar",
  "dismissBoth": "Descartar ambos",
  "removeDismiss": "Quitar / Descartar",
  "removeBoth": "Quitar ambos",
  "removeAll": "Quitar todo",
  "peekRp": "Ver PR",
  "peekBp": "Ver PC",
  "openRpFolder": "Carpeta del PR",
  "openBpFolder": "Carpeta del PC",
  "exportMcpack": "Exportar como .mcpack",
  "removeAddon": "Quitar complemento",
  "removeDismissAddon": "Quitar / Descartar complemento",
  "dismissFromCloud": "Descartar de la nube",
  "createWorld": "Crear mundo",
  "creating": "Creando...",
  "exportMcworld": "Exportar como .mcworld",
  "openFolder": "Abrir carpeta",
  "removeWorld": "Eliminar mundo",
  "savePacks": "Guardar paquetes",
  "saveSettings": "Guardar configuración",
  "newProfile": "Nuevo",
  "applyToWorld": "Aplicar a un mundo",
  "createProfile": "Crear perfil",
  "addPacksToProfile": "Agregar paquetes",
  "editPacks": "Editar paquetes",
  "removeFromProfile": "Quitar del perfil",
  "applyProfile": "Aplicar perfil",
  "addPacks_one": "Agregar {{count}} paquete",
  "addPacks_many": "Agregar {{count}} de paquetes",
  "addPacks_other": "Agregar {{count}} paquetes",
  "updateSelection": "Actualizar selección"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Cerrar notificación",
  "failedScanAddons": "No se pudieron analizar los complementos: {{error}}",
  "failedScanWorlds": "No se pudieron analizar los mundos: {{error}}",
  "failedStartProviderSignIn": "No se pudo iniciar sesión con el proveedor.",
  "continueSignInBrowser": "Continúa el inicio de sesión con {{provider}} en tu navegador.",
  "couldNotStartRestoreOnboarding": "No se pudo iniciar la restauración: {{error}}",
  "byosBackupFailedTitle": "Falló el respaldo en la nube",
  "byosBackupFailedReauth": "Tu conexión con {{provider}} caducó, así que la copia programada no se hizo. Vuelve a conectarte para mantener tu contenido protegido.",
  "byosBackupFailedQuota": "Tu almacenamiento de {{provider}} está lleno, así que no se pudo guardar la copia programada. Libera espacio o ajusta lo que se copia.",
  "byosBackupFailedGeneric": "Falló una copia programada: {{message}} Lo reintentaremos automáticamente. Abre Configuración → Nube para ver los detalles.",
  "byosBackupFailedAction": "Abrir configuración de respaldos",
  "cloudSyncEnabled": "La sincronización en la nube ya está activada.",
  "controlSyncSettings": "Ajustar la sincronización",
  "cloudSyncReminderDesc": "Sincroniza automáticamente tus perfiles de complementos y los metadatos de paquetes entre dispositivos.",
  "failedLoadSettings": "No se pudo cargar la configuración: {{error}}",
  "failedLoadPaths": "No se pudieron cargar las carpetas del juego: {{error}}",
  "failedOpenDialog": "No se pudo abrir el selector de carpetas: {{error}}",
  "settingSaveFailed": "No se pudo guardar el ajuste; se recuperó el valor anterior.",
  "settingSaveFailedWithError": "No se pudo guardar el ajuste: {{error}}",
  "themeSwitched": "Se cambió a {{variant}}",
  "accentSwitched": "Color de acento: {{accent}}",
  "languageChanged": "Idioma cambiado a {{language}}",
  "directoryUpdated": "Carpeta del juego actualizada",
  "directoriesAdded": "Carpetas del juego agregadas: {{count}}",
  "directoryAlreadyListed": "Esa carpeta ya está en la lista.",
  "directoryRemoved": "Carpeta del juego eliminada",
  "pathsReset": "Carpetas del juego restablecidas",
  "cloudSyncToggled": "Sincronización en la nube: {{status}}",
  "cloudSyncDisabledAllOff": "Sincronización en la nube desactivada: todas las categorías están apagadas",
  "profileSyncToggled": "Sincronización de perfiles de complementos: {{status}}",
  "packSyncToggled": "Sincronización de paquetes: {{status}}",
  "syncFrequencySet": "Frecuencia de sincronización en la nube: {{val}}",
  "genericError": "Algo salió mal. Vuelve a intentarlo.",
  "removedAddon": "Se quitó \"{{name}}\"",
  "failedRemoveAddon": "No se pudo quitar el complemento: {{error}}",
  "dismissedFromCloud": "Se descartó \"{{name}}\" de la nube",
  "dismissedCloudAddon": "Se descartó el complemento en la nube \"{{name}}\"",
  "dismissedCloudMetadata_one": "Se descartó {{count}} entrada de metadatos en la nube de \"{{name}}\"",
  "dismissedCloudMetadata_many": "Se descartaron {{count}} entradas de metadatos en la nube de \"{{name}}\"",
  "dismissedCloudMetadata_other": "Se descartaron {{count}} entradas de metadatos en la nube de \"{{name}}\"",
  "removedLocalPack_one": "Se quitó el paquete local de \"{{name}}\"",
  "removedLocalPack_many": "Se quitaron los paquetes locales de \"{{name}}\"",
  "removedLocalPack_other": "Se quitaron los paquetes locales de \"{{name}}\"",
  "failedRemoveLocalPack_one": "No se pudo quitar {{count}} paquete local de \"{{name}}\"",
  "failedRemoveLocalPack_many": "No se pudieron quitar {{count}} paquetes locales de \"{{name}}\"",
  "failedRemoveLocalPack_other": "No se pudieron quitar {{count}} paquetes locales de \"{{name}}\"",
  "partiallyRemoved": "\"{{name}}\" se quitó en parte",
  "exportedAddon": "Se exportó \"{{name}}\"",
  "failedExport": "Error al exportar: {{error}}",
  "cloudOnlyCannotExport": "Los elementos que solo están en la nube no se pueden exportar porque no están instalados en este equipo.",
  "exportedPacks_one": "Se exportó {{count}} paquete",
  "exportedPacks_many": "Se exportaron {{count}} paquetes",
  "exportedPacks_other": "Se exportaron {{count}} paquetes",
  "skippedCloudOnlyExport_one": "Se omitió {{count}} elemento solo en la nube al exportar.",
  "skippedCloudOnlyExport_many": "Se omitieron {{count}} elementos solo en la nube al exportar.",
  "skippedCloudOnlyExport_other": "Se omitieron {{count}} elementos solo en la nube al exportar.",
  "bulkExportFailed": "Error en la exportación múltiple: {{error}}",
  "removedAddons_one": "Se quitó {{count}} complemento",
  "removedAddons_many": "Se quitaron {{count}} complementos",
  "removedAddons_other": "Se quitaron {{count}} complementos",
  "failedRemoveAddons_one": "No se pudo quitar {{count}} complemento",
  "failedRemoveAddons_many": "No se pudieron quitar {{count}} complementos",
  "failedRemoveAddons_other": "No se pudieron quitar {{count}} complementos",
  "copiedToClipboard": "Copiado al portapapeles",
  "failedCopyToClipboard": "No se pudo copiar al portapapeles",
  "worldSettingsSaved": "Configuración del mundo guardados",
  "failedSaveWorldSettings": "No se pudo guardar la configuración: {{error}}",
  "worldCreated": "Mundo creado",
  "failedCreateWorld": "No se pudo crear el mundo: {{error}}",
  "renamedWorld": "Mundo renombrado a «{{name}}»",
  "failedRenameWorld": "No se pudo renombrar el mundo: {{error}}",
  "updatedWorldPacks": "Paquetes actualizados para «{{name}}»",
  "failedUpdateWorldPacks": "No se pudieron actualizar los paquetes: {{error}}",
  "exportedWorld": "«{{name}}» exportado",
  "exportedWorlds_one": "{{count}} mundo exportado",
  "exportedWorlds_many": "{{count}} mundos exportados",
  "exportedWorlds_other": "{{count}} mundos exportados",
  "removedWorld": "Mundo «{{name}}» eliminado",
  "failedRemoveWorld": "No se pudo eliminar el mundo: {{error}}",
  "removedWorlds_one": "{{count}} mundo eliminado",
  "removedWorlds_many": "{{count}} mundos eliminados",
  "removedWorlds_other": "{{count}} mundos eliminados",
  "failedRemoveWorlds_one": "No se pudo eliminar {{count}} mundo",
  "failedRemoveWorlds_many": "No se pudieron eliminar {{count}} mundos",
  "failedRemoveWorlds_other": "No se pudieron eliminar {{count}} mundos",
  "noValidFiles": "No se encontraron archivos ni carpetas de complementos válidos. Compatibles: .mcpack, .mcaddon, .mcworld, .mctemplate, .zip o carpetas",
  "unableToReadDroppedFiles": "No se pudieron leer las rutas de los archivos soltados. Haz clic para buscarlos como alternativa.",
  "profileCreated": "Perfil «{{name}}» creado",
  "profileSaved": "Perfil «{{name}}» guardado",
  "failedSaveProfile": "No se pudo guardar el perfil: {{error}}",
  "duplicatedProfile": "Duplicado como «{{name}}»",
  "failedDuplicateProfile": "No se pudo duplicar el perfil: {{error}}",
  "profileDeleted": "Perfil «{{name}}» eliminado",
  "failedDeleteProfile": "No se pudo eliminar el perfil: {{error}}",
  "failedApplyProfile": "No se pudo aplicar el perfil: {{error}}",
  "failedRefreshProfiles": "No se pudieron actualizar los perfiles: {{error}}",
  "backupNoItemsChosen": "Elige al menos un elemento que copiar.",
  "backupScopeMinRequired": "Debe quedar seleccionada al menos una categoría de copia",
  "byosBackupDone": "Copia completada.",
  "byosBackupNotRun": "La copia no se hizo: {{message}}",
  "byosBackupPartial": "La copia terminó, pero algunos archivos no se pudieron subir. Se volverán a intentar la próxima vez.",
  "byosBackupUpToDate": "No hay nada nuevo que copiar. Tu copia ya está al día.",
  "byosSwitchBlockedWhileRunning": "Hay una copia o restauración en curso. Espera a que termine antes de cambiar de proveedor.",
  "failedDisconnectProvider": "No se pudo desconectar el proveedor: {{error}}",
  "failedFetchBackupStatus": "No se pudo obtener el estado de las copias: {{error}}",
  "errorWithText": "Error: {{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "¡Actualización completada!",
  "checking": "Buscando actualizaciones…",
  "available": "Actualización disponible (v{{version}})",
  "downloading": "Descargando {{percent}} %",
  "readyToInstall": "Listo para instalar la v{{version}}",
  "failed": "No se pudo actualizar",
  "upToDate": "Al día",
  "viewChangelog": "Ver novedades",
  "restartToInstall": "Reiniciar para instalar",
  "downloadUpdate": "Descargar actualización",
  "downloadAgain": "Descargar de nuevo",
  "checkForUpdates": "Buscar actualizaciones",
  "failedBanner": "No pudimos buscar ni instalar actualizaciones. Si hay una versión más reciente, instálala desde el sitio web.",
  "openWebsite": "Abrir sitio web",
  "dismiss": "Descartar"
} satisfies TranslationTree;

export const greeting = {
  "morning": "Buenos días",
  "afternoon": "Buenas tardes",
  "evening": "Buenas noches"
} satisfies TranslationTree;

export const time = {
  "justNow": "Justo ahora",
  "minutesAgo": "hace {{count}} min",
  "hoursAgo": "hace {{count}} h",
  "daysAgo": "hace {{count}} d"
} satisfies TranslationTree;

export const days = {
  "sunday": "Domingo",
  "monday": "Lunes",
  "tuesday": "Martes",
  "wednesday": "Miércoles",
  "thursday": "Jueves",
  "friday": "Viernes",
  "saturday": "Sábado"
} satisfies TranslationTree;

export const type = {
  "resource": "Recurso",
  "behavior": "Comportamiento",
  "skin": "Skin",
  "world": "Mundo",
  "resourcePack": "Paquete de recursos",
  "behaviorPack": "Paquete de comportamiento"
} satisfies TranslationTree;

export const stat = {
  "addons": "Complementos",
  "resourcePacks": "Paquetes de recursos",
  "behaviorPacks": "Paquetes de comportamiento",
  "worlds": "Mundos",
  "totalSize": "Tamaño total",
  "days": "Día {{count}}",
  "inGameDay": "Día en el juego",
  "lastPlayedAgo": "Última partida {{when}}"
} satisfies TranslationTree;

export const quickActions = {
  "installAddon": "Instalar complemento",
  "importMcaddon": "Importar archivos .mcaddon",
  "settings": "Configuración",
  "configurePaths": "Rutas y tema"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "Modificado recientemente",
  "viewAll": "Ver todo",
  "quickActions": "Acciones rápidas",
  "storage": "Almacenamiento",
  "itemSummary": "Tienes {{count}} elementos con un total de {{size}}",
  "byosAttention": "Puede que tu contenido no se esté copiando hasta que esto se solucione."
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "Aún no hay elementos",
  "noItemsYetDesc": "Instala complementos o crea mundos para verlos aquí.",
  "addonScanFailed": "No se pudieron cargar tus complementos",
  "addonScanFailedDesc": "Algo salió mal durante el análisis. Revisa la ruta de Minecraft en Configuración e inténtalo de nuevo.",
  "noMatchingAddons": "Ningún complemento coincide",
  "tryDifferentSearch": "Prueba con otro término de búsqueda.",
  "noAddonsFound": "No se encontraron complementos",
  "noAddonsFoundDesc": "Instala complementos desde la página Instalar o revisa la ruta de Minecraft en Configuración.",
  "noWorldsFound": "No se encontraron mundos",
  "noWorldsFoundDesc": "Crea un mundo en Minecraft o revisa la ruta de Minecraft en Configuración.",
  "noMatchingWorlds": "Ningún mundo coincide",
  "noPacksFound": "No se encontraron paquetes",
  "noPacksFoundDesc": "Instala paquetes primero desde la página Instalar.",
  "noPacksMatch": "Ningún paquete coincide",
  "tryAdjustingFilters": "Intenta ajustar los filtros.",
  "noProfilesYet": "Aún no hay perfiles",
  "clickNewProfile": "Haz clic en «Nuevo» para crear un perfil.",
  "noProfilesMatch": "Ningún perfil coincide",
  "noPacksAdded": "Aún no hay paquetes. Haz clic en «Agregar paquetes» para incluir paquetes de recursos y de comportamiento.",
  "noProfileSelected": "Ningún perfil seleccionado",
  "noProfileSelectedDesc": "Selecciona un perfil de la lista o crea uno nuevo para agrupar paquetes de recursos y de comportamiento.",
  "createWorldFirst": "Crea un mundo primero."
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Minimizar",
  "maximize": "Maximizar",
  "close": "Cerrar",
  "clickToViewDetails": "Da clic para ver los detalles",
  "selectMultipleAddons": "Seleccionar varios complementos",
  "exitSelectionMode": "Salir del modo de selección",
  "dismissFromCloud": "Descartar de la nube",
  "protectedInBackup": "Protegido por la copia de seguridad",
  "exportSelected": "Exportar selección",
  "deleteSelected": "Eliminar selección",
  "memoryTier": "Nivel de memoria",
  "clickToCopy": "Haz clic para copiar",
  "selectMultipleWorlds": "Seleccionar varios mundos",
  "exitSelectionModeWorlds": "Salir del modo de selección",
  "editUsername": "Editar nombre de usuario",
  "saveUsername": "Guardar nombre de usuario"
} satisfies TranslationTree;

export const tabs = {
  "all": "Todo",
  "addons": "Complementos",
  "resourcePacks": "Paquetes de recursos",
  "behaviorPacks": "Paquetes de comportamiento"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "La página {{page}} aún no está lista",
  "notBuiltDesc": "Esta parte de Tessaline sigue en construcción. Aparecerá aquí en una versión futura.",
  "account": "Cuenta",
  "loadFailed": "No se pudo cargar esta página",
  "addonsTitle": "Complementos",
  "addonsSubtitle": "Explora y administra tus complementos instalados",
  "worldsTitle": "Mundos",
  "worldsSubtitle": "Explora y administra tus mundos de Minecraft Bedrock",
  "profilesTitle": "Perfiles"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "Buscar",
  "addonsTab": "Buscar complementos",
  "resourcePacks": "Buscar paquetes de recursos",
  "behaviorPacks": "Buscar paquetes de comportamiento",
  "worlds": "Buscar mundos...",
  "packs": "Buscar paquetes...",
  "filterFiles": "Filtrar archivos...",
  "profiles": "Buscar perfiles..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "Ver contenido",
  "fileCount_one": "{{count}} archivo",
  "fileCount_many": "{{count}} de archivos",
  "fileCount_other": "{{count}} archivos",
  "truncated": "· se muestran las primeras 10,000 entradas",
  "loading": "Cargando contenido…",
  "openFolder": "Abrir carpeta",
  "openFile": "Abrir",
  "closePreview": "Cerrar vista previa",
  "expandAll": "Expandir todo",
  "collapseAll": "Contraer todo",
  "emptyFolder": "La carpeta de este complemento está vacía.",
  "couldNotRead": "No se pudo leer el contenido del complemento.",
  "noFilesMatch": "Ningún archivo coincide con “{{search}}”",
  "noPreview": "No hay vista previa disponible para este archivo.",
  "linesCount_one": "{{count}} línea",
  "linesCount_many": "{{count}} de líneas",
  "linesCount_other": "{{count}} líneas",
  "previewTruncated": "Vista previa truncada: el archivo supera los 512 KB.",
  "formatCode": "Formatear código",
  "showRaw": "Mostrar código original",
  "findInCode": "Buscar en el código (Ctrl+F)",
  "findPlaceholder": "Buscar en el archivo…",
  "noMatches": "Sin coincidencias",
  "previousMatch": "Coincidencia anterior (Shift+Enter)",
  "nextMatch": "Coincidencia siguiente (Enter)",
  "wrap": "Activar ajuste de línea",
  "unwrap": "Desactivar ajuste de línea",
  "copyCode": "Copiar código",
  "copied": "¡Copiado!"
} satisfies TranslationTree;

export const badge = {
  "dev": "DESARR.",
  "addon": "complemento",
  "rpBp": "PR + PC",
  "rpAndBp": "Paquete de recursos + Paquete de comportamiento",
  "typePack": "Paquete de {{type}}",
  "cloudOnly": "solo en la nube",
  "notInstalled": "No instalado en esta PC",
  "partiallyInstalled": "instalado en parte",
  "partOfAddon": "Parte de un complemento",
  "resourcePackShort": "PR",
  "behaviorPackShort": "PC",
  "verified": "Verificado",
  "unverified": "Sin verificar"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "Sin descripción",
  "noDescriptionAvailable": "No hay descripción disponible.",
  "profileName": "p. ej., Supervivencia renovada, Configuración PvP...",
  "profileDescription": "Describe para qué sirve este perfil...",
  "yourName": "Tu nombre",
  "username": "nombre_usuario",
  "email": "tu@example.com",
  "password": "Al menos 8 caracteres",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} o nombre de usuario",
  "yourPassword": "Tu contraseña",
  "digitCode": "Código de 6 dígitos",
  "newPassword": "Al menos 8 caracteres",
  "currentPassword": "Tu contraseña actual",
  "enterCode": "Ingresa el código"
} satisfies TranslationTree;

export const metadata = {
  "created": "Creado: {{date}}",
  "updated": "Actualizado: {{date}}"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v",
  "size": "Tamaño",
  "version": "Versión",
  "type": "Tipo",
  "modified": "Modificado",
  "pack": "Paquete",
  "uuid": "UUID",
  "manifestFormat": "Formato del manifiesto",
  "modules": "Módulos",
  "authors": "Autores",
  "license": "Licencia",
  "homepage": "Sitio web",
  "generatedWith": "Generado con",
  "packScope": "Alcance del paquete",
  "seed": "Semilla",
  "worldType": "Tipo de mundo",
  "folderName": "Nombre de la carpeta",
  "gameVersion": "Versión del juego",
  "baseGameVersion": "Versión base del juego",
  "experiments": "Experimentos",
  "loadedInCreative": "Abierto en Creativo",
  "inGameTime": "Tiempo de juego",
  "lastPlayed": "Última partida"
} satisfies TranslationTree;

export const detail = {
  "linkedWith": "Vinculado con {{name}} ({{type}})",
  "cloudOnlyInfo": "Este paquete está en tus metadatos en la nube, pero no está instalado en este equipo.",
  "minecraftVersion": "Minecraft",
  "minecraftVersionValue": "{{version}} o posterior",
  "modifiedAgo": "Modificado {{time}}",
  "subpacks": "Subpaquetes ({{count}})",
  "usedInWorlds": "Se usa en {{count}} mundos",
  "usedInWorlds_one": "Se usa en {{count}} mundo",
  "usedInWorlds_many": "Se usa en {{count}} mundos",
  "usedInWorlds_other": "Se usa en {{count}} mundos",
  "notActiveInWorlds": "No está activo en ningún mundo por ahora.",
  "activeInGlobalResources": "Este paquete está activo en los recursos globales"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "Detalles técnicos",
  "gameMode": "Modo de juego",
  "difficulty": "Dificultad",
  "requireResourcePacks": "Requerir paquetes de recursos",
  "spawnX": "Aparición X",
  "spawnY": "Aparición Y",
  "spawnZ": "Aparición Z",
  "cheatsEnabled": "Trucos activados",
  "worldSettings": "Configuración del mundo",
  "gameRules": "Reglas del juego",
  "cheats": "Trucos",
  "achievements": "Logros",
  "generatorOld": "Antiguo",
  "generatorInfinite": "Infinito",
  "generatorFlat": "Plano",
  "generatorUnknown": "Desconocido",
  "experimentsCount": "{{count}} activados",
  "experimentsNone": "Ninguno",
  "activePacks": "Paquetes activos ({{count}})",
  "managePacks": "Agregar o quitar paquetes de este mundo",
  "noActivePacks": "Sin paquetes activos",
  "rpCount_one": "🎨 {{count}} PR",
  "rpCount_many": "🎨 {{count}} PR",
  "rpCount_other": "🎨 {{count}} PR",
  "bpCount_one": "⚙️ {{count}} PC",
  "bpCount_many": "⚙️ {{count}} PC",
  "bpCount_other": "⚙️ {{count}} PC",
  "achievementsDisabled": "Logros desactivados",
  "achievementsEnabled": "Logros activados",
  "basic": "Básico",
  "worldName": "Nombre del mundo",
  "myWorldOptional": "Mi mundo (opcional)",
  "myWorldDefault": "Mi mundo",
  "seed": "Semilla",
  "random": "Aleatoria",
  "worldType": "Tipo de mundo",
  "gameplay": "Jugabilidad",
  "options": "Opciones",
  "enableCheats": "Activar trucos",
  "showCoordinates": "Mostrar coordenadas",
  "startWithMap": "Empezar con mapa",
  "bonusChest": "Cofre de bonificación"
} satisfies TranslationTree;

export const modal = {
  "leaveUnsavedBody": "Los cambios de tu perfil aún no se han guardado. ¿Salir de esta página y perderlos?",
  "leaveWithoutSaving": "Salir sin guardar",
  "stayOnPage": "Quedarse en la página",
  "exitConfirmTitle": "Respaldo o restauración en curso",
  "exitConfirmBody": "Hay un respaldo o una restauración en la nube en curso. Salir ahora puede interrumpir operaciones de archivos y dejar datos incompletos o dañados. ¿Seguro que quieres salir?",
  "exitCancel": "Seguir ejecutando",
  "exitForce": "Salir de todos modos",
  "restoreCloudBackupsTitle": "Restaura tus respaldos de la nube en este dispositivo",
  "restoreCloudBackupsBody1": "Encontramos una configuración de respaldo para <strong>{{provider}}</strong>.",
  "restoreCloudBackupsBody2": "Conecta {{provider}} para continuar y después abriremos el centro de recuperación...",
  "remindMeLater": "Recordármelo más tarde",
  "noNever": "No, nunca",
  "openingSignIn": "Abriendo el inicio de sesión de {{provider}}...",
  "restoreFrom": "Restaurar desde {{provider}}",
  "areYouSure": "¿Estás seguro?",
  "changeDirectoryWarning": "Cambiar una carpeta del juego cambia los paquetes y mundos que Tessaline muestra y administra. ¿Continuar?",
  "removeDirectoryWarning": "¿Dejar de analizar {{path}}? No se borra nada de la carpeta.",
  "removeAddonTitle": "Quitar complemento",
  "dismissCloudAddonTitle": "Descartar complemento en la nube",
  "removeAddonBody": "¿Seguro que quieres quitar \"{{name}}\"? Los archivos del paquete se moverán a la Papelera de reciclaje.",
  "dismissCloudAddonBody": "¿Seguro que quieres descartar \"{{name}}\"? Se quitará la tarjeta de metadatos de tu nube sin afectar a los archivos locales.",
  "dismissBothCloudBody": "¿Seguro que quieres descartar \"{{name}}\" de la nube y quitar los paquetes locales? Se quitará la tarjeta de metadatos de tu nube y los archivos del paquete se moverán a la Papelera de reciclaje.",
  "removeDismissMixedBody": "¿Seguro que quieres quitar o descartar los elementos seleccionados? Los archivos locales se moverán a la Papelera de reciclaje y se quitarán los metadatos en la nube.",
  "removeBothLocalBody": "¿Seguro que quieres quitar los dos paquetes locales de \"{{name}}\"? Los archivos del paquete se moverán a la Papelera de reciclaje.",
  "removeAddonsTitle_one": "Quitar {{count}} complemento",
  "removeAddonsTitle_many": "Quitar {{count}} complementos",
  "removeAddonsTitle_other": "Quitar {{count}} complementos",
  "bulkRemoveBody_one": "¿Seguro que quieres quitar {{count}} complemento? Todos los archivos seleccionados se moverán a la Papelera de reciclaje.",
  "bulkRemoveBody_many": "¿Seguro que quieres quitar {{count}} complementos? Todos los archivos seleccionados se moverán a la Papelera de reciclaje.",
  "bulkRemoveBody_other": "¿Seguro que quieres quitar {{count}} complementos? Todos los archivos seleccionados se moverán a la Papelera de reciclaje.",
  "createNewWorld": "Crear nuevo mundo",
  "manageWorldPacksTitle": "Administrar paquetes del mundo",
  "removeWorld": "Eliminar mundo",
  "removeWorldBody": "¿Seguro que quieres eliminar <strong>{{name}}</strong>? Los archivos del mundo se moverán a la Papelera de reciclaje.",
  "removeWorlds_one": "Eliminar {{count}} mundo",
  "removeWorlds_many": "Eliminar {{count}} mundos",
  "removeWorlds_other": "Eliminar {{count}} mundos",
  "removeWorldsBody_one": "¿Seguro que quieres eliminar <strong>{{count}} mundo</strong>? Todos los archivos del mundo seleccionado se moverán a la Papelera de reciclaje.",
  "removeWorldsBody_many": "¿Seguro que quieres eliminar <strong>{{count}} mundos</strong>? Todos los archivos de los mundos seleccionados se moverán a la Papelera de reciclaje.",
  "removeWorldsBody_other": "¿Seguro que quieres eliminar <strong>{{count}} mundos</strong>? Todos los archivos de los mundos seleccionados se moverán a la Papelera de reciclaje.",
  "deleteProfileTitle": "Eliminar perfil",
  "deleteProfileBody": "¿Seguro que quieres eliminar {{name}}? Esta acción no se puede deshacer.",
  "applyProfileTitle": "Aplicar perfil a un mundo",
  "applyProfileBody": "Aplica {{name}} a un mundo. Se reemplazarán los paquetes de recursos y de comportamiento actuales del mundo.",
  "applyProfileSummary": "Se aplicarán: paquetes de recursos, {{rpCount}}; paquetes de comportamiento, {{bpCount}}.",
  "missingPacksTitle": "Algunos paquetes no están instalados",
  "missingPacksBody": "{{name}} contiene paquetes que no están instalados en esta PC. Si continúas, solo se aplicarán al mundo los paquetes instalados.",
  "addPacksTitle": "Agregar paquetes al perfil",
  "disconnectProvider": "Desconectar {{provider}}",
  "disconnectProviderDesc": "¿Desconectar {{provider}} en todos los dispositivos con sesión iniciada? Las copias en la nube se conservan, salvo que elijas eliminarlas abajo.",
  "switchProvider": "Cambiar a {{provider}}",
  "switchProviderConfirm": "Cambiar de proveedor",
  "switchProviderDesc": "Al cambiar de {{oldProvider}} a {{newProvider}} se desconectará {{oldProvider}} y tus copias empezarán de nuevo en {{newProvider}}. Tus copias existentes en {{oldProvider}} no se tocan, salvo que las elimines abajo. Esto cambia la conexión en todos los dispositivos con sesión iniciada.",
  "switchProviderDeleteRemote": "Eliminar también mis copias de Tessaline en {{provider}}"
} satisfies TranslationTree;

export const bulk = {
  "selected": "Seleccionados: {{count}}",
  "noneSelected": "Nada seleccionado",
  "exportSelected": "Exportar los mundos seleccionados a una carpeta",
  "deleteSelected": "Eliminar los mundos seleccionados"
} satisfies TranslationTree;

export const sort = {
  "date": "Fecha",
  "size": "Tamaño",
  "name": "Nombre",
  "newestFirst": "Más recientes primero",
  "oldestFirst": "Más antiguos primero",
  "largestFirst": "Más grandes primero",
  "smallestFirst": "Más pequeños primero",
  "aToZ": "A → Z",
  "zToA": "Z → A",
  "prefix": "Orden: ",
  "newest": "Más recientes",
  "oldest": "Más antiguos",
  "largest": "Más grandes",
  "smallest": "Más pequeños"
} satisfies TranslationTree;

export const gameMode = {
  "survival": "Supervivencia",
  "creative": "Creativo",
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
  "groupGeneral": "Configuración general del mundo",
  "groupSpawn": "Punto de aparición del mundo",
  "groupPlayer": "Jugador y jugabilidad",
  "groupCombat": "Combate y daño",
  "groupEnvironment": "Mecánicas del mundo y del entorno",
  "groupCheatsMaster": "Control principal",
  "groupCycles": "Entorno y ciclos",
  "groupCommands": "Jugabilidad y comandos",
  "groupAdvanced": "Parámetros avanzados",
  "showCoordinates": "Mostrar coordenadas",
  "immediateRespawn": "Reaparición inmediata",
  "pvp": "Fuego amigo",
  "fallDamage": "Daño por caída",
  "fireDamage": "Daño por fuego",
  "drowningDamage": "Daño por ahogamiento",
  "fireSpreads": "El fuego se propaga",
  "tntExplodes": "La dinamita explota",
  "mobLoot": "Botín de criaturas",
  "naturalRegeneration": "Regeneración natural",
  "tileDrops": "Soltar bloques",
  "respawnBlocksExplode": "Los bloques de reaparición explotan",
  "daylightCycle": "Ciclo de día y noche",
  "weatherCycle": "Ciclo del clima",
  "mobSpawning": "Aparición de criaturas",
  "mobGriefing": "Destrucción por criaturas",
  "entityDrops": "Botín de entidades",
  "keepInventory": "Conservar inventario",
  "commandBlocks": "Bloques de comandos",
  "educationFeatures": "Funciones de Minecraft Education",
  "randomTickSpeed": "Velocidad de tics aleatorios",
  "max4096": "máx. 4096"
} satisfies TranslationTree;

export const warning = {
  "achievementsDisabled": "Los logros se desactivarán",
  "achievementsDisabledCreative": "cambiar al modo Creativo desactiva los logros de este mundo para siempre.",
  "achievementsDisabledCheats": "activar los trucos desactiva los logros de este mundo para siempre."
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "El nombre del mundo no puede superar los 50 caracteres.",
  "worldNameChars": "El nombre del mundo contiene caracteres no válidos.",
  "profileNameRequired": "El nombre del perfil es obligatorio"
} satisfies TranslationTree;

export const status = {
  "unsaved": "Sin guardar",
  "unsavedParen": "(sin guardar)",
  "installed": "Instalado",
  "missing": "Falta",
  "verified": "Verificado",
  "notVerified": "Sin verificar: busca el correo de verificación en tu bandeja de entrada.",
  "unsavedChanges": "Tienes cambios sin guardar"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "Ícono del perfil",
  "profileName": "Nombre del perfil",
  "description": "Descripción",
  "optional": "(opcional)",
  "packs": "Paquetes",
  "displayName": "Nombre visible",
  "username": "Nombre de usuario",
  "email": "Correo electrónico",
  "password": "Contraseña",
  "emailOrUsername": "Correo o nombre de usuario",
  "emailAddress": "Dirección de correo",
  "verificationCode": "Código de verificación",
  "newPassword": "Contraseña nueva",
  "currentPassword": "Contraseña actual",
  "emailVerificationCode": "Código de verificación del correo",
  "privateProfile": "Perfil privado",
  "privateProfileDesc": "Solo tú puedes ver los datos de tu perfil"
} satisfies TranslationTree;

export const packType = {
  "resource": "Recursos",
  "behavior": "Comportamiento",
  "other": "Otros",
  "dev": "Desarrollo",
  "addonRpBp": "Complemento · PR + PC",
  "addonDev": "Complemento · PR + PC · Desarrollo"
} satisfies TranslationTree;

export const pack = {
  "resourcePackVersion": "Paquete de recursos · v{{version}}",
  "behaviorPackVersion": "Paquete de comportamiento · v{{version}}"
} satisfies TranslationTree;

export const profile = {
  "packCount_one": "{{count}} paquete",
  "packCount_many": "{{count}} de paquetes",
  "packCount_other": "{{count}} paquetes",
  "packCounts": "{{resource}} de recursos · {{behavior}} de comportamiento"
} satisfies TranslationTree;

export const dangerZone = {
  "deleteProfileDesc": "Elimina este perfil de forma permanente. Los paquetes instalados y los mundos no se ven afectados."
} satisfies TranslationTree;

export const packPicker = {
  "selectionCount": "{{checked}} seleccionados · {{shown}} mostrados"
} satisfies TranslationTree;

export const units = {
  "bytes": " B",
  "kilobytes": " KB",
  "megabytes": " MB",
  "gigabytes": " GB"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "Solo se pueden descartar metadatos en la nube de recursos o de comportamiento.",
  "authNotConfigured": "Inicio de sesión no configurado",
  "authConfigDesc": "Configura MAIN_VITE_SUPABASE_URL y MAIN_VITE_SUPABASE_PUBLISHABLE_KEY en tu archivo .env.",
  "allFieldsRequired": "Todos los campos son obligatorios.",
  "emailPasswordRequired": "El correo y la contraseña son obligatorios.",
  "enterEmailAddress": "Ingresa una dirección de correo",
  "fillRequiredFields": "Completa todos los campos obligatorios.",
  "noAccountEmail": "No hay ninguna dirección de correo vinculada a esta cuenta.",
  "verificationCodeRequired": "El código de verificación es obligatorio.",
  "currentPasswordRequired": "La contraseña actual es obligatoria.",
  "newPasswordRequired": "La contraseña nueva es obligatoria.",
  "usernameRequired": "El nombre de usuario es obligatorio.",
  "usernameSpaces": "El nombre de usuario no puede contener espacios.",
  "usernameLength": "El nombre de usuario debe tener entre {{min}} y {{max}} caracteres.",
  "usernameChars": "El nombre de usuario solo puede contener letras, números, guiones bajos y guiones.",
  "displayNameRequired": "El nombre visible es obligatorio.",
  "displayNameLength": "El nombre visible debe tener entre {{min}} y {{max}} caracteres.",
  "emailRequired": "El correo es obligatorio.",
  "invalidEmail": "Ingresa una dirección de correo válida.",
  "passwordLength": "La contraseña debe tener al menos {{min}} caracteres.",
  "passwordLetter": "La contraseña debe incluir al menos una letra.",
  "passwordNumber": "La contraseña debe incluir al menos un número.",
  "identifierRequired": "El correo o el nombre de usuario es obligatorio.",
  "signInForBackupProvider": "Inicia sesión en tu cuenta en la nube antes de conectar un proveedor de copias.",
  "service": {
    "noAnswerInTime": "El servicio no respondió a tiempo.",
    "accountUnreachable": "Tessaline no pudo conectar con el servicio de cuentas. Revisa tu conexión e inténtalo de nuevo.",
    "cloudUnreachable": "Tessaline no pudo conectar con el servicio en la nube. Revisa tu conexión e inténtalo de nuevo.",
    "updateUnreachable": "Tessaline no pudo conectar con el servicio de actualizaciones. Revisa tu conexión e inténtalo de nuevo.",
    "accountHttpError": "El servicio de cuentas respondió con un error (HTTP {{status}}). Inténtalo más tarde.",
    "cloudHttpError": "El servicio en la nube respondió con un error (HTTP {{status}}). Inténtalo más tarde.",
    "accountUnreadable": "El servicio de cuentas envió una respuesta que Tessaline no pudo leer. Inténtalo más tarde.",
    "cloudUnreadable": "El servicio en la nube envió una respuesta que Tessaline no pudo leer. Inténtalo más tarde.",
    "providerUnreadable": "{{provider}} envió una respuesta que Tessaline no pudo leer. Inténtalo más tarde.",
    "providerUnreachable": "Tessaline no pudo conectar con {{provider}}: revisa tu conexión.",
    "providerTimeout": "{{provider}} no respondió a tiempo: revisa tu conexión e inténtalo de nuevo.",
    "storageUnreachable": "Tessaline no pudo conectar con tu almacenamiento en la nube: revisa tu conexión.",
    "storageTimeout": "Tu almacenamiento en la nube no respondió a tiempo: revisa tu conexión e inténtalo de nuevo.",
    "cloudServiceUnreachable": "Tessaline no pudo conectar con el servicio en la nube: revisa tu conexión.",
    "cloudServiceTimeout": "El servicio en la nube no respondió a tiempo: revisa tu conexión e inténtalo de nuevo."
  }
} satisfies TranslationTree;

export const toggle = {
  "devPacks": "Paquetes de desarrollo"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const profileIcon = {
  "description": "Se genera un ícono único para este perfil.",
  "regenerate": "Generar otro"
} satisfies TranslationTree;

export const skins = {
  "title": "Skins",
  "tabs": {
    "viewer": "Visor",
    "editor": "Editor"
  },
  "toast": {
    "failedLoad": "No se pudo cargar la biblioteca de skins: {{error}}"
  },
  "viewer": {
    "library": "Biblioteca de skins",
    "refresh": "Actualizar biblioteca",
    "searchPlaceholder": "Buscar skins...",
    "clearSearch": "Borrar búsqueda",
    "skinCount_one": "{{count}} skin",
    "skinCount_many": "{{count}} skins",
    "skinCount_other": "{{count}} skins",
    "devBadge": "DEV",
    "noSkins": "No se encontraron skins",
    "noSkinsDesc": "Instala packs de skins para empezar",
    "noActiveSkin": "Ningún skin seleccionado",
    "customSkins": "Skins personalizados",
    "edit": "Editar skin",
    "animations": "Animaciones",
    "animationIdle": "Reposo",
    "animationWalk": "Caminar",
    "animationRun": "Correr",
    "animationWave": "Saludar",
    "modelSteve": "Steve",
    "modelAlex": "Alex",
    "modelClassicShort": "Clásico",
    "modelSlimShort": "Delgado",
    "resetZoom": "Restablecer zoom",
    "bgDark": "Oscuro",
    "bgLight": "Claro",
    "bgTransparent": "Transparente",
    "previewUnavailable": "Vista previa 3D no disponible",
    "webglNotSupported": "Este navegador no admite WebGL",
    "failedLoad": "No se pudo cargar el skin"
  },
  "editor": {
    "autosaveRecovered": "Se recuperaron los cambios no guardados del skin",
    "save": "Guardar",
    "saveShortcut": "Ctrl+S",
    "saved": "Skin guardado correctamente",
    "saveError": "No se pudo guardar el skin",
    "skinCreated": "Nuevo skin creado",
    "importError": "No se pudo importar el skin",
    "invalidFormat": "Formato de skin no válido. Se espera un PNG de 64x64 o 64x32.",
    "copySuffix": "copia",
    "undo": "Deshacer",
    "redo": "Rehacer",
    "grid": "Mostrar cuadrícula",
    "brushSizeValue": "Pincel: {{size}} px",
    "checkerboardTheme": "Tema del damero",
    "checkerboardLight": "Claro",
    "checkerboardDark": "Oscuro",
    "unsavedChanges": "Tienes cambios sin guardar",
    "unsavedChangesDesc": "¿Quieres guardar los cambios antes de salir?",
    "saveChanges": "Guardar cambios",
    "discardChanges": "Descartar cambios",
    "tools": {
      "pencil": "Lápiz",
      "eraser": "Borrador",
      "fill": "Relleno",
      "picker": "Cuentagotas",
      "pencilShortcut": "P",
      "eraserShortcut": "E",
      "fillShortcut": "G",
      "pickerShortcut": "I"
    },
    "colors": {
      "recent": "Colores recientes"
    },
    "bodyParts": {
      "previewTitle": "Partes 3D",
      "showAll": "Mostrar todo",
      "hidePart": "Ocultar {{part}}",
      "showPart": "Mostrar {{part}}",
      "head": "Cabeza",
      "body": "Cuerpo",
      "rightArm": "Brazo derecho",
      "leftArm": "Brazo izquierdo",
      "rightLeg": "Pierna derecha",
      "leftLeg": "Pierna izquierda"
    },
    "region": {
      "face": {
        "top": "Arriba",
        "bottom": "Abajo",
        "right": "Lado derecho",
        "left": "Lado izquierdo",
        "front": "Frente",
        "back": "Atrás"
      },
      "layer": {
        "base": "Capa base",
        "outer": "Capa exterior"
      },
      "unused": "Zona sin usar (no se ve en el juego)"
    },
    "paintLayer": {
      "label": "Capa de pintura",
      "auto": "Automática",
      "base": "Base",
      "outer": "Exterior",
      "autoHint": "Pinta la capa bajo el cursor y se queda en ella durante todo el trazo",
      "baseHint": "Pinta solo la capa base. La capa exterior se atenúa para que veas lo que hay debajo",
      "outerHint": "Pinta solo la capa exterior, incluidos sus huecos vacíos"
    },
    "view": {
      "view2d": "Vista 2D",
      "view3d": "Vista 3D",
      "zoomIn": "Acercar",
      "zoomOut": "Alejar",
      "resetView": "Restablecer vista"
    },
    "templates": {
      "title": "Plantillas",
      "blank": "En blanco",
      "steve": "Steve",
      "alex": "Alex"
    },
    "landing": {
      "title": "Editor de skins",
      "subtitle": "Crea, importa y edita skins de Minecraft",
      "newSkin": "Nuevo skin",
      "newSkinDesc": "Empieza con un lienzo en blanco o una plantilla",
      "openLibrary": "Abrir desde la biblioteca",
      "openLibraryDesc": "Edita un skin que ya tengas en tu biblioteca",
      "importFile": "Importar archivo",
      "importFileDesc": "Importa un archivo PNG como nuevo skin",
      "recent": "Abrir reciente",
      "noRecent": "No hay skins recientes. Crea o importa uno para empezar.",
      "justNow": "Ahora mismo",
      "minutesAgo_one": "hace {{count}} min",
      "minutesAgo_many": "hace {{count}} min",
      "minutesAgo_other": "hace {{count}} min",
      "hoursAgo_one": "hace {{count}} h",
      "hoursAgo_many": "hace {{count}} h",
      "hoursAgo_other": "hace {{count}} h",
      "daysAgo_one": "hace {{count}} día",
      "daysAgo_many": "hace {{count}} días",
      "daysAgo_other": "hace {{count}} días",
      "searchPlaceholder": "Buscar skins...",
      "noSkinsInLibrary": "No se encontraron skins"
    },
    "newDialog": {
      "title": "Nuevo skin",
      "nameLabel": "Nombre del skin",
      "namePlaceholder": "Nuevo skin",
      "create": "Crear",
      "blankDesc": "Empieza con un lienzo transparente",
      "steveDesc": "Usa la plantilla original de Steve",
      "alexDesc": "Usa la plantilla original de Alex"
    },
    "saveAsDialog": {
      "title": "Guardar como",
      "nameLabel": "Nombre del nuevo skin",
      "namePlaceholder": "Copia del skin",
      "save": "Guardar"
    },
    "fileMenu": {
      "label": "Archivo",
      "newSkin": "Nuevo skin",
      "openLibrary": "Abrir desde la biblioteca",
      "importFile": "Importar archivo",
      "openRecent": "Abrir reciente",
      "save": "Guardar",
      "saveAs": "Guardar como",
      "saveAsPng": "Guardar como PNG",
      "close": "Cerrar"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "Respaldando {{percent}} %",
  "byosRestoring": "Restaurando {{percent}} %",
  "byosWorking": "Respaldando…"
} satisfies TranslationTree;

export const install = {
  "title": "Instalar",
  "subtitle": "Instala paquetes de complementos, mundos y skins",
  "installing": "Instalando...",
  "installingDesc": "Se revisa cada origen y solo se instala el contenido válido",
  "browseFiles": "Buscar archivos",
  "browseFolders": "Buscar carpetas",
  "dragDropTitle": "Arrastra y suelta archivos o carpetas de complementos",
  "dropFilesHere": "¡Suelta aquí los archivos o carpetas!",
  "clickToBrowse": "o elige archivos o carpetas abajo",
  "folderFormat": "carpeta",
  "installedCount_one": "{{count}} destino instalado",
  "installedCount_many": "{{count}} destinos instalados",
  "installedCount_other": "{{count}} destinos instalados",
  "filesNeedingAttention_one": "con {{count}} archivo que requiere atención",
  "filesNeedingAttention_many": "con {{count}} archivos que requieren atención",
  "filesNeedingAttention_other": "con {{count}} archivos que requieren atención",
  "installationFailed": "La instalación falló.",
  "processLog": "Registro del proceso",
  "detailsShow": "Detalles",
  "detailsHide": "Ocultar detalles",
  "kind": {
    "pack": "Paquete",
    "bundle": "Conjunto",
    "world": "Mundo",
    "java_shader": "Paquete de shaders de Java Edition",
    "java_resource_pack": "Paquete de recursos de Java Edition",
    "unknown": "Desconocido"
  },
  "action": {
    "installed": "Instalado",
    "updated": "Actualizado",
    "downgraded": "Revertido",
    "reinstalled": "Reinstalado"
  },
  "status": {
    "skipped": "Omitido",
    "installed": "Instalado",
    "partial": "Parcial",
    "failed": "Fallido"
  },
  "dependency": {
    "missingNamed": "{{pack}} necesita un paquete complementario que no está instalado (su ID: {{uuid}}). Descárgalo de la misma página de descarga e instálalo.",
    "missing": "Se instaló el paquete, pero no se encontraron uno o más paquetes complementarios necesarios. Revisa la página de descarga e instala todos los paquetes complementarios necesarios.",
    "missingBundle": "Se instalaron los paquetes disponibles. Este conjunto hace referencia a un paquete complementario adicional que no estaba incluido, pero el complemento puede funcionar con normalidad. Si notas algún problema, revisa la página de descarga original o contacta con el creador."
  },
  "issue": {
    "noContent": "No contiene ningún paquete ni mundo de Minecraft: Bedrock Edition: verifica que descargaste la versión para Bedrock Edition.",
    "copyFailed": "No se pudieron copiar los archivos en la carpeta del juego: revisa el espacio libre en disco y vuelve a instalarlo.",
    "trashFailed": "Se instaló, pero el archivo descargado no se pudo mover a la papelera: bórralo tú si ya no lo necesitas.",
    "damaged": "El archivo está dañado o incompleto: vuelve a descargarlo.",
    "fileNotFound": "El archivo ya no está: se movió o se eliminó. Vuelve a elegirlo desde donde esté ahora.",
    "unsupportedType": "Este tipo de archivo no se puede instalar: elige un archivo .mcpack, .mcaddon, .mcworld, .mctemplate o .zip, o una carpeta.",
    "unsafePaths": "El archivo intenta escribir fuera de su propia carpeta, así que no se instaló: consíguelo de una fuente confiable.",
    "unsafeSourceFolder": "Esta carpeta está dentro de la carpeta de datos del juego: elige en su lugar el archivo o la carpeta descargados.",
    "tooLarge": "El archivo es demasiado grande o contiene demasiados archivos para instalarlo de forma segura.",
    "duplicate": "El mismo paquete aparece dos veces en esta instalación: solo se instaló una copia.",
    "javaShader": "Este es un paquete de shaders de Minecraft Java Edition: Bedrock Edition no puede usarlo."
  },
  "javaResourcePack": "Parece ser un paquete de recursos de Minecraft Java Edition. Bedrock Edition no puede instalar paquetes de recursos de Java.",
  "report": {
    "button": "Informar del problema",
    "tooltip": "Envía el manifiesto de este complemento y el error al desarrollador para que pueda corregirlo. No se incluyen rutas de archivos ni datos personales.",
    "sending": "Enviando…",
    "sentShort": "Informado",
    "sent": "¡Gracias! Tu informe se ha enviado.",
    "failed": "No se pudo enviar el informe."
  },
  "section": {
    "installedItems": "Elementos instalados",
    "repairsApplied": "Reparaciones aplicadas",
    "needsAttention": "Requiere atención"
  },
  "repairs": {
    "extractedPacks_one": "Se extrajo {{count}} paquete de este archivo",
    "extractedPacks_many": "Se extrajeron {{count}} paquetes de este archivo",
    "extractedPacks_other": "Se extrajeron {{count}} paquetes de este archivo"
  },
  "icon": {
    "missing": "A este paquete le falta un icono",
    "suggest": "Creamos uno para ti. Agrégalo para usarlo en Minecraft.",
    "regenerate": "Regenerar",
    "save": "Agregar icono",
    "saving": "Agregando...",
    "saved": "Icono agregado al paquete.",
    "saveFailed": "No se pudo agregar el icono: {{error}}"
  },
  "downgrade": {
    "kept": "Se conservó la versión más reciente {{installed}} ya instalada; la versión {{incoming}} no se instaló.",
    "keptUnknown": "Se conservó la versión más reciente ya instalada; la anterior no se instaló.",
    "title": "¿Instalar versiones anteriores?",
    "body": "Uno o más archivos seleccionados son más antiguos que lo que ya está instalado.",
    "confirm": "¿Instalar de todos modos las versiones anteriores?",
    "button": "Instalar versiones anteriores",
    "cancelled": "Se canceló la instalación de versiones anteriores de complementos."
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "Descubre y descarga creaciones de la comunidad",
  "searchPlaceholder": "Buscar proyectos...",
  "sortLabel": "Ordenar proyectos",
  "categoryLabel": "Categorías de proyectos",
  "sort": {
    "updated": "Actualizados recientemente",
    "newest": "Más nuevos",
    "popular": "Más populares",
    "random": "Aleatorio"
  },
  "filters": {
    "all": "Todos los proyectos",
    "addon": "Complemento",
    "texture": "Paquete de texturas",
    "world": "Mundo / Plantilla",
    "script": "Script / Utilidad",
    "skin": "Paquete de skins"
  },
  "category": {
    "addon": "Complemento",
    "texture": "Paquete de texturas",
    "world": "Mundo/Mapa",
    "script": "Script",
    "skin": "Skin"
  },
  "by": "por",
  "connectionError": "No se pudo conectar con el mercado en línea.",
  "connectionErrorDesc": "No se puede acceder al servicio del mercado. Revisa tu conexión de red e inténtalo de nuevo.",
  "noProjects": "No se encontraron proyectos",
  "noProjectsHint": "Intenta ajustar los filtros o la búsqueda.",
  "showingRange": "Mostrando {{first}}–{{last}} de {{total}} proyectos",
  "backToBrowse": "Volver a explorar",
  "getPack": "Obtener paquete",
  "tabs": {
    "description": "Descripción",
    "gallery": "Galería y multimedia"
  },
  "noScreenshots": "No hay capturas de pantalla",
  "previousScreenshot": "Captura anterior",
  "nextScreenshot": "Captura siguiente",
  "projectInfo": "Información del proyecto",
  "version": "Versión",
  "updated": "Actualizado",
  "installs": "Instalaciones",
  "status": "Estado",
  "verified": "Verificado",
  "getContent": "Obtener contenido",
  "downloadCurseforge": "Descargar de CurseForge",
  "downloadMcpedl": "Descargar de MCPEDL",
  "wiki": "Wiki / Documentación",
  "sourceCode": "Código fuente",
  "loading": "Cargando proyectos...",
  "loadingDetails": "Cargando detalles del proyecto...",
  "noDownloadLink": "Este proyecto no tiene una página de CurseForge desde la cual descargar.",
  "noProjectsYet": "El marketplace aún no tiene proyectos para mostrar."
} satisfies TranslationTree;

export const auth = {
  "createAccount": "Crea tu cuenta",
  "welcomeBack": "Te damos la bienvenida otra vez",
  "signupSubtitle": "Únete a Tessaline para sincronizar tu perfil y tus ajustes.",
  "signinSubtitle": "Inicia sesión para acceder a tu perfil y tus ajustes guardados.",
  "createAccountTab": "Crear cuenta",
  "signInTab": "Iniciar sesión",
  "signUpWithGoogle": "Registrarse con Google",
  "signUpWithXbox": "Registrarse con Xbox",
  "signInWithGoogle": "Iniciar sesión con Google",
  "signInWithXbox": "Iniciar sesión con Xbox",
  "googleSignInBrowserOpened": "Se abrió una ventana del navegador para iniciar sesión con Google. Complétalo allí y vuelve aquí.",
  "googleSignInFailed": "No se pudo iniciar la sesión con Google.",
  "xboxSignInBrowserOpened": "Se abrió una ventana del navegador para iniciar sesión con Xbox. Complétalo allí y vuelve aquí.",
  "xboxSignInFailed": "No se pudo iniciar la sesión con Xbox.",
  "or": "o",
  "passwordHint": "Usa al menos 8 caracteres con una letra y un número.",
  "usernameHint": "3-24 caracteres: letras, números, _, -",
  "checkingUsername": "Comprobando la disponibilidad del nombre de usuario...",
  "checkingError": "Error al comprobar el nombre de usuario. Inténtalo de nuevo.",
  "usernameAvailable": "El nombre de usuario está disponible.",
  "usernameTaken": "Ese nombre de usuario ya está en uso.",
  "accountCreated": "Cuenta creada",
  "verificationSent": "Enviamos un correo de verificación a {{email}}. Puedes verificar tu cuenta ingresando el código de 6 dígitos de abajo o haciendo clic en el enlace del correo.",
  "verificationOptions": "Elige una de las opciones de abajo para verificar tu cuenta.",
  "verificationCodeLabel": "Código de verificación de 6 dígitos",
  "verificationCodeHint": "Ingresa el código de tu correo de verificación.",
  "invalidVerificationCode": "El código de verificación debe tener exactamente 6 dígitos.",
  "noPendingVerification": "No se encontró ningún correo de verificación pendiente. Vuelve a crear tu cuenta.",
  "enterVerificationCode": "Ingresa el código de verificación de 6 dígitos de tu correo.",
  "preferEmailLink": "¿Prefieres el enlace del correo? Haz clic en él desde tu bandeja de entrada y continúa aquí.",
  "checkEmailTitle": "Revisa tu correo",
  "checkEmailLinkSent": "Enviamos un enlace de verificación a {{email}}. Ábrelo y vuelve aquí para terminar de iniciar sesión.",
  "checkEmailLinkSentNoAddress": "Enviamos un enlace de verificación a tu correo. Ábrelo y vuelve aquí para terminar de iniciar sesión.",
  "checkEmailAutoHint": "Tessaline vuelve a comprobarlo cuando regresas a esta ventana. ¿No encuentras el correo? Mira en la carpeta de spam.",
  "forgotPassword": "¿Olvidaste tu contraseña?",
  "forgotDesc": "Ingresa tu correo y te enviaremos un enlace para restablecer tu contraseña.",
  "resetLinkSent": "Si alguna cuenta usa {{email}}, le enviamos un enlace para elegir una contraseña nueva. Ábrelo, define tu contraseña nueva e inicia sesión aquí.",
  "forgotCodeDesc": "Se envió un código de verificación a tu correo. Ingrésalo abajo junto con tu contraseña nueva.",
  "usernameEditHint": "Haz clic en Editar para cambiar tu nombre de usuario.",
  "usernameUnchanged": "El nombre de usuario no cambió.",
  "passwordMustBeDifferent": "La contraseña nueva debe ser distinta de la actual.",
  "checkInbox": "Busca el código de reautenticación en tu bandeja de entrada.",
  "verifyEmailBanner": "Verifica tu dirección de correo para desbloquear todas las funciones.",
  "googleConnectedAs": "Conectado como {{email}}",
  "googleConnected": "Cuenta de Google conectada",
  "googleNotConnected": "Sin conectar",
  "connectGoogle": "Conectar Google",
  "googleConnectBrowserOpened": "Se abrió una ventana del navegador para conectar Google. Completa el proceso allí y vuelve aquí.",
  "googleConnectFailed": "No se pudo iniciar la vinculación de la cuenta de Google.",
  "xboxConnectedAs": "Conectado como {{email}}",
  "xboxConnected": "Cuenta de Xbox conectada",
  "xboxNotConnected": "Sin conectar",
  "connectXbox": "Conectar Xbox",
  "xboxConnectBrowserOpened": "Se abrió una ventana del navegador para conectar Xbox. Completa el proceso allí y vuelve aquí.",
  "xboxConnectFailed": "No se pudo iniciar la vinculación de la cuenta de Xbox."
} satisfies TranslationTree;

export const avatar = {
  "formatHint": "PNG, JPG, JPEG, WEBP · máx. 2 MB · recortada y redimensionada a 512×512",
  "uploadCustom": "Subir avatar personalizado",
  "customAvatarAlt": "Avatar personalizado",
  "custom": "Personalizado",
  "avatarAlt": "Imagen de perfil"
} satisfies TranslationTree;

export const section = {
  "profile": "Perfil",
  "security": "Seguridad",
  "avatar": "Imagen de perfil",
  "avatarDesc": "Usa un avatar incluido o sube tu propia imagen de perfil",
  "identity": "Identidad",
  "privacy": "Privacidad",
  "changePassword": "Cambiar contraseña",
  "changePasswordDesc": "Ingresa tu contraseña actual, elige una nueva y confírmala con un código enviado por correo",
  "accountEmail": "Correo de la cuenta",
  "accountEmailDesc": "La dirección de correo vinculada a esta cuenta",
  "googleAccount": "Cuenta de Google",
  "googleAccountDesc": "Vincula una cuenta de Google para iniciar sesión más rápido",
  "xboxAccount": "Cuenta de Xbox",
  "xboxAccountDesc": "Vincula una cuenta de Xbox para iniciar sesión más rápido"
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
