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
        "keepAppOpen": "Veuillez garder l’application ouverte un instant."
      }
    }
  },
  "language": {
    "fallbackMessage": "Fichier de traduction introuvable, l’anglais est utilisé à la place",
    "failedChange": "Impossible de changer de langue"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Chargement...",
  "cancel": "Annuler",
  "selectAll": "Tout sélectionner",
  "deselectAll": "Tout désélectionner"
} satisfies TranslationTree;

export const button = {
  "export": "Exporter",
  "delete": "Supprimer"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Fermer la notification"
} satisfies TranslationTree;

export const time = {
  "justNow": "À l’instant",
  "minutesAgo": "il y a {{count}} min",
  "hoursAgo": "il y a {{count}} h",
  "daysAgo": "il y a {{count}} j"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Réduire",
  "maximize": "Agrandir",
  "close": "Fermer"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "La page {{page}} n’est pas encore prête",
  "notBuiltDesc": "Cette partie de Tessaline est encore en construction. Elle apparaîtra ici dans une prochaine version.",
  "account": "Compte",
  "loadFailed": "Impossible de charger cette page"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "Sauvegarde ou restauration en cours",
  "exitConfirmBody": "Une sauvegarde ou une restauration cloud est en cours. Quitter maintenant peut interrompre des opérations sur les fichiers et laisser des données incomplètes ou corrompues. Voulez-vous vraiment quitter ?",
  "exitCancel": "Continuer",
  "exitForce": "Quitter quand même"
} satisfies TranslationTree;

export const bulk = {
  "selected": "Sélection : {{count}}",
  "noneSelected": "Aucune sélection"
} satisfies TranslationTree;

export const units = {
  "bytes": " o",
  "kilobytes": " Ko",
  "megabytes": " Mo",
  "gigabytes": " Go"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "Sauvegarde {{percent}} %",
  "byosRestoring": "Restauration {{percent}} %",
  "byosWorking": "Sauvegarde…"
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
