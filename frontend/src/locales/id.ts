// id texts. Keys mirror en.ts; see there before adding any.
import type { TranslationTree } from './types';

export const app = {
  "name": "Tessaline",
  "description": "Kelola paket, dunia, dan skin Minecraft: Bedrock Edition"
} satisfies TranslationTree;

export const navigation = {
  "dashboard": "Dasbor",
  "addons": "Add-on",
  "worlds": "Dunia",
  "profiles": "Profil",
  "install": "Pasang",
  "settings": "Pengaturan",
  "skins": "Skin",
  "marketplace": "Pasar"
} satisfies TranslationTree;

export const sidebar = {
  "launch": "Jalankan",
  "launching": "Menjalankan...",
  "running": "Berjalan",
  "notInstalled": "Belum Terpasang",
  "minecraftTitle": "Minecraft",
  "minecraftEdition": "βε",
  "library": "Pustaka",
  "signIn": "Masuk",
  "signInSubtitle": "Masuk ke akun Anda",
  "marketplaceSubtitle": "Jelajahi Add-on Komunitas",
  "backupNeedsAttention": "Cadangan Cloud perlu perhatian"
} satisfies TranslationTree;

export const settings = {
  "cloud": {
    "byos": {
      "provider": {
        "googleDrive": "Google Drive",
        "dropbox": "Dropbox"
      },
      "progressDetail": {
        "keepAppOpen": "Harap biarkan aplikasi tetap terbuka sebentar."
      }
    }
  },
  "language": {
    "fallbackMessage": "File terjemahan tidak ditemukan, memakai bahasa Inggris",
    "failedChange": "Gagal mengganti bahasa"
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Memuat...",
  "cancel": "Batal",
  "selectAll": "Pilih Semua",
  "deselectAll": "Batalkan Semua"
} satisfies TranslationTree;

export const button = {
  "export": "Ekspor",
  "delete": "Hapus"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Tutup notifikasi"
} satisfies TranslationTree;

export const time = {
  "justNow": "Baru saja",
  "minutesAgo": "{{count}} mnt lalu",
  "hoursAgo": "{{count}} jam lalu",
  "daysAgo": "{{count}} hr lalu"
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Perkecil",
  "maximize": "Perbesar",
  "close": "Tutup"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "Halaman {{page}} belum tersedia",
  "notBuiltDesc": "Bagian Tessaline ini masih dibangun. Bagian ini akan muncul di sini pada versi berikutnya.",
  "account": "Akun",
  "loadFailed": "Halaman ini tidak dapat dimuat"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v"
} satisfies TranslationTree;

export const modal = {
  "exitConfirmTitle": "Pencadangan atau Pemulihan Sedang Berjalan",
  "exitConfirmBody": "Operasi pencadangan atau pemulihan cloud sedang berjalan. Keluar sekarang dapat memutus operasi file dan menyebabkan data tidak lengkap atau rusak. Yakin ingin keluar?",
  "exitCancel": "Tetap Jalankan",
  "exitForce": "Tetap Keluar"
} satisfies TranslationTree;

export const bulk = {
  "selected": "{{count}} dipilih",
  "noneSelected": "Tidak ada yang dipilih"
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
  "byosBackingUp": "Mencadangkan {{percent}}%",
  "byosRestoring": "Memulihkan {{percent}}%",
  "byosWorking": "Mencadangkan…"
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
