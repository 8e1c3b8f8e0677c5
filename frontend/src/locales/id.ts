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
        "keepAppOpen": "Harap biarkan aplikasi tetap terbuka sebentar.",
        "checkingBackup": "Memeriksa cadangan yang dipilih sebelum memulihkan.",
        "cleaningUpRestore": "Membersihkan dan menyelesaikan pemulihan.",
        "countOf": "{{completed}} dari {{total}}",
        "lookingForChanges": "Mencari perubahan untuk disinkronkan.",
        "puttingFilesBack": "Mengembalikan file Anda ke tempatnya.",
        "restoringFiles": "Memulihkan file: {{countText}}",
        "scanning": "Memindai item: {{countText}}",
        "sendingChanges": "Mengirim file yang berubah ke cloud.",
        "uploadingFiles": "Mengunggah file: {{countText}}",
        "wrappingUp": "Menyelesaikan dan menyimpan status akhir.",
        "writingSnapshot": "Menulis detail versi cadangan."
      },
      "title": "Cadangan Awan",
      "description": "Cadangkan dunia, paket, dan skin ke penyimpanan awanmu sendiri.",
      "unavailableTitle": "Cadangan awan tidak tersedia",
      "health": {
        "reconnect": {
          "title": "Hubungkan ulang {{provider}} agar pencadangan berlanjut",
          "desc": "Akses ke akun {{provider}} Anda kedaluwarsa atau dicabut. Cadangan yang ada tetap aman. Hubungkan ulang sekali dan semua perangkat yang masuk dapat memakainya lagi."
        },
        "off": {
          "title": "Pencadangan Cloud nonaktif",
          "desc": "Tidak ada yang baru dicadangkan. Cadangan yang ada tetap di {{provider}}."
        },
        "quota": {
          "title": "Penyimpanan {{provider}} Anda penuh",
          "desc": "Cadangan terakhir tidak dapat disimpan. Kosongkan ruang di {{provider}}, cadangkan lebih sedikit, atau simpan lebih sedikit titik cadangan, lalu coba lagi."
        },
        "restoreAvailable": {
          "title": "Ditemukan cadangan yang tidak ada di PC ini",
          "desc": "{{provider}} Anda berisi dunia atau paket yang tidak ada di sini. Pulihkan untuk mengembalikannya."
        },
        "failing": {
          "title": "Cadangan terakhir tidak selesai",
          "desc": "Alasan: {{error}}",
          "retry": "Kami akan mencoba lagi {{when}}."
        },
        "firstBackup": {
          "title": "Siap untuk cadangan pertama Anda",
          "desc": "Periksa yang akan dicadangkan di bawah, lalu mulai cadangan pertama. Yang pertama bisa memakan waktu jika dunia Anda besar."
        },
        "stale": {
          "title": "Cadangan terakhir Anda: {{time}}",
          "desc": "Sudah lama tidak ada yang dicadangkan. Biarkan aplikasi terbuka pada waktu pencadangan, atau cadangkan sekarang."
        },
        "protected": {
          "title": "Konten Anda sudah dicadangkan",
          "desc": "Cadangan terakhir {{time}}, disimpan di {{provider}}.",
          "descNoDate": "Disimpan di {{provider}}."
        },
        "catchUpNote": "Jika aplikasi tertutup pada waktu itu, pencadangan berjalan saat aplikasi dibuka berikutnya.",
        "factItems": "Item dalam cadangan",
        "factLast": "Cadangan terakhir",
        "factNext": "Cadangan berikutnya",
        "factPoints": "Titik cadangan",
        "minecraftBlocksBackup": "Tutup Minecraft untuk mencadangkan. Mencadangkan saat game terbuka bisa menyimpan dunia yang setengah tertulis.",
        "minecraftOpen": "Minecraft sedang terbuka. Pencadangan menunggu sampai Anda menutupnya.",
        "never": "Belum pernah",
        "nextManual": "Hanya saat Anda memilih Cadangkan sekarang",
        "nextStartup": "Saat aplikasi dimulai",
        "retryAt": "Coba lagi {{when}}",
        "startFirstBackup": "Mulai cadangan pertama",
        "turnOn": "Nyalakan Pencadangan Cloud",
        "whenOn": "{{day}} pukul {{time}}",
        "whenToday": "hari ini pukul {{time}}",
        "whenTomorrow": "besok pukul {{time}}"
      },
      "backupNow": "Cadangkan sekarang",
      "backupVersions": "Titik cadangan yang disimpan",
      "connected": "{{provider}} terhubung.",
      "connectedWithEmail": "{{provider}} terhubung ({{email}}).",
      "connection": "Koneksi",
      "dismiss": "Tutup",
      "enableByos": "Aktifkan Pencadangan Cloud",
      "saved": "Tersimpan",
      "storageCalculating": "Penyimpanan cadangan yang dipakai aplikasi ini: menghitung...",
      "storageProvider": "Penyedia penyimpanan",
      "storageUnavailable": "Penyimpanan cadangan yang dipakai aplikasi ini: tidak tersedia.",
      "storageUsed": "Penyimpanan cadangan yang dipakai aplikasi ini: {{bytes}}{{updating}}",
      "switchProviderDesc": "Cadangan disimpan ke satu penyedia pada satu waktu. Menggantinya berlaku di semua perangkat yang masuk.",
      "turnOffDesc": "Saat nonaktif, tidak ada yang baru dicadangkan. Cadangan yang ada tetap disimpan.",
      "whatToBackup": "Yang dicadangkan",
      "whatToBackupDesc": "Pilih jenis konten dan item mana yang masuk ke cadangan Anda.",
      "scopeKeepNote": "Menghapus centang suatu jenis menghentikan cadangan barunya. Salinan yang sudah dicadangkan tetap ada sampai kedaluwarsa.",
      "retentionOptions": {
        "5": "5 titik cadangan (penyimpanan cloud minimal)",
        "10": "10 titik cadangan (disarankan)",
        "15": "15 titik cadangan (riwayat maksimal)"
      },
      "retentionOptionsCustom_other": "{{count}} titik cadangan",
      "retentionSpan": {
        "days_other": "Dengan cadangan harian, Anda bisa kembali setidaknya {{count}} hari. Hari tanpa perubahan tidak memakai titik cadangan.",
        "weeks_other": "Dengan cadangan mingguan, Anda bisa kembali setidaknya {{count}} minggu. Minggu tanpa perubahan tidak memakai titik cadangan.",
        "untimed": "Setiap cadangan yang menemukan perubahan memakai satu titik cadangan. Saat batas tercapai, yang paling lama dihapus."
      },
      "account": {
        "resolving": "Memuat koneksi akun Anda…",
        "unavailable": "Layanan koneksi tidak tersedia. Cadangan Anda aman; kami akan mencoba lagi.",
        "migration_conflict": "Perangkat ini memiliki koneksi cloud yang berbeda. Pilih yang akan digunakan.",
        "legacy_owner_required": "Konfirmasikan bahwa koneksi yang tersimpan di perangkat ini milik akun Anda.",
        "disconnect_pending": "Pemutusan tertunda dan akan dicoba lagi saat online.",
        "description": "Koneksi penyimpanan Anda disimpan di akun, sehingga semua perangkat yang masuk dapat memakainya.",
        "reconnect": "Hubungkan ulang {{provider}}",
        "replace": "Ganti koneksi akun",
        "replaceConfirm": "Ganti koneksi di semua perangkat dengan koneksi perangkat ini? Cadangan yang ada akan tetap disimpan.",
        "retryDisconnect": "Coba putuskan lagi",
        "saved": "Koneksi Anda tersimpan dengan aman di akun Anda.",
        "useAccount": "Gunakan koneksi akun",
        "associate": "Simpan ke akun ini"
      },
      "setup": {
        "title": "Cadangkan dunia dan paket Anda",
        "desc": "Tessaline menyimpan salinan dunia, paket, dan skin Anda ke Google Drive atau Dropbox milik Anda sendiri. File tetap di penyimpanan Anda, dan Anda dapat memulihkannya di PC ini atau PC lain.",
        "step1": "Hubungkan penyimpanan Anda",
        "step2": "Pilih yang akan dicadangkan",
        "step3": "Jalankan cadangan pertama Anda",
        "connectHint": "Hubungkan dan masuk"
      },
      "itemScope": {
        "modeLabel": "Item yang dicadangkan",
        "everything": "Semua item dari jenis yang dicentang",
        "everythingDesc": "Item baru dari jenis ini dicadangkan otomatis. Anda tetap bisa melewati item tertentu.",
        "chosen": "Cadangkan hanya item yang saya pilih",
        "chosenDesc": "Hanya item yang Anda pilih. Item baru tidak dicadangkan sampai Anda menambahkannya.",
        "skippedTitle": "Item yang dilewati",
        "skippedCount": "Dilewati: {{count}}",
        "skippedNone": "Tidak ada yang dilewati.",
        "includedCount": "Diaktifkan satu per satu: {{count}}",
        "chooseSkipped": "Pilih item yang dilewati",
        "chosenTitle": "Item yang dipilih",
        "chosenCount": "Dipilih: {{count}}",
        "chosenNone": "Belum ada yang dipilih, jadi tidak ada yang akan dicadangkan.",
        "chooseItems": "Pilih item",
        "typesLabel": "Jenis yang dicadangkan",
        "typesLockedNote": "Jenis berlaku saat semua item dicadangkan. Dengan item pilihan, hanya yang Anda pilih yang dicadangkan.",
        "localNote": "Item yang Anda pilih atau lewati hanya disimpan di PC ini.",
        "saveFailed": "Pengaturan tidak dapat disimpan.",
        "picker": {
          "titleSkip": "Pilih item yang dilewati",
          "titleChoose": "Pilih item yang dicadangkan",
          "descSkip": "Centang apa pun yang tidak Anda inginkan di cadangan. Semua yang lain dicadangkan, termasuk item yang ditambahkan nanti.",
          "descChoose": "Hanya item yang dicentang yang dicadangkan. Item yang ditambahkan nanti tidak dicadangkan sampai Anda mencentangnya di sini.",
          "dev": "Pengembangan",
          "empty": "Tidak ada dunia, paket, atau skin yang ditemukan di PC ini.",
          "keepNote": "Salinan item yang dilewati yang sudah dicadangkan tetap ada sampai keluar dari titik cadangan yang disimpan.",
          "loadFailed": "Tidak dapat menampilkan item di PC ini: {{error}}",
          "loading": "Mencari dunia, paket, dan skin Anda…",
          "needOne": "Centang setidaknya satu item.",
          "noMatches": "Tidak ada item yang cocok dengan pencarian Anda.",
          "search": "Cari berdasarkan nama",
          "skipNone": "Tidak ada yang dilewati. Semua {{total}} item dicadangkan.",
          "skipSummary": "Melewati {{count}} dari {{total}}",
          "skippedTag": "Dilewati",
          "summary": "Akan dicadangkan: {{count}} dari {{total}}",
          "filter": {
            "all": "Semua",
            "worlds": "Dunia",
            "addons": "Add-on",
            "resource": "Sumber daya",
            "behavior": "Perilaku",
            "skins": "Tampilan"
          }
        }
      },
      "progress": {
        "backupInProgress": "Pencadangan berlangsung",
        "checkingFiles": "Memeriksa file Anda",
        "finishingBackup": "Menyelesaikan pencadangan",
        "finishingRestore": "Menyelesaikan pemulihan",
        "preparingRestore": "Menyiapkan pemulihan",
        "restoreInProgress": "Pemulihan berlangsung",
        "restoring": "Memulihkan file Anda",
        "saving": "Menyimpan cadangan Anda",
        "uploading": "Mengunggah file yang berubah",
        "workingOnBackup": "Mengerjakan cadangan Anda"
      },
      "schedule": {
        "title": "Jadwal dan riwayat",
        "desc": "Kapan pencadangan berjalan dan berapa titik cadangan yang disimpan.",
        "label": "Jadwal",
        "manualOnly": "Hanya manual",
        "daily": "Harian",
        "weekly": "Mingguan",
        "startupOnly": "Hanya saat mulai",
        "dailyBackupTime": "Waktu cadangan harian",
        "weeklyBackupDay": "Hari cadangan mingguan",
        "weeklyBackupTime": "Waktu cadangan mingguan"
      },
      "scope": {
        "worlds": "Dunia",
        "resourcePacks": "Paket sumber daya",
        "behaviorPacks": "Paket perilaku",
        "skins": "Tampilan",
        "includeDevPacks": "Sertakan paket pengembangan"
      },
      "recovery": {
        "title": "Pusat Pemulihan",
        "restoreFromBackup": "Pulihkan dari cadangan",
        "refreshList": "Muat ulang daftar",
        "restoreEverything": "Pulihkan semuanya",
        "restoreEverythingDesc": "Kembalikan setiap item tersimpan yang hilang atau usang di PC ini",
        "restoreSelected_other": "Pulihkan yang dipilih ({{count}})",
        "searchPlaceholder": "Cari berdasarkan nama...",
        "clearSearch": "Hapus pencarian",
        "filterAll": "Semua Konten",
        "filterWorlds": "Dunia",
        "filterResourcePacks": "Paket Sumber Daya",
        "filterBehaviorPacks": "Paket Perilaku",
        "filterSkins": "Skin Pemain",
        "sortLabel": "Urutkan menurut",
        "sortRecent": "Baru Dicadangkan",
        "sortName": "Nama (A-Z)",
        "sortVersions": "Jumlah Versi",
        "savedItems": "Item tersimpan",
        "selectAllShown": "Pilih semua item yang ditampilkan",
        "selectedCount_other": "{{count}} dipilih",
        "itemCount_other": "Item: {{count}}",
        "selectItem": "Pilih {{name}}",
        "versionCount_other": "{{count}} versi",
        "lastBackup": "Cadangan terakhir: {{date}}",
        "versionTimeline": "Versi Cadangan",
        "latestVersion": "Terbaru",
        "changedFilesCount_other": "File berubah: {{count}}",
        "restoreToMinecraft": "Pulihkan ke Minecraft",
        "inProgress": "Pemulihan sedang berjalan",
        "preparing": "Menyiapkan pemulihan",
        "noItemSelected": "Pilih item dari daftar untuk melihat riwayat versi dan opsi pemulihannya.",
        "noMatchingItems": "Tidak ada item yang cocok dengan filter atau pencarian Anda.",
        "noSavedItems": "Belum ada versi cadangan. Jalankan pencadangan terlebih dahulu, lalu kembali ke sini untuk menelusuri item tersimpan atau memulihkannya nanti.",
        "noSavedItemsYet": "Belum ada item tersimpan",
        "itemTypeWorld": "Dunia",
        "itemTypeResource": "Paket Sumber Daya",
        "itemTypeBehavior": "Paket Perilaku",
        "itemTypeSkin": "Skin pemain",
        "itemFallback": "Butir",
        "statusModifiedLocally": "Diubah secara lokal",
        "statusNotOnDevice": "Saat ini tidak terpasang",
        "statusNewerInCloud": "Versi lebih baru di cloud",
        "statusInSync": "Semuanya sudah sinkron",
        "descModifiedLocallyWorld": "Dunia Anda di PC ini berbeda dari cadangan ini. Sebelum ada yang berubah, Anda akan memilih untuk memulihkannya sebagai salinan terpisah atau menggantinya.",
        "descModifiedLocallyItem": "Salinan di PC ini berbeda dari cadangan ini. Sebelum ada yang berubah, Anda akan memilih untuk menyimpannya atau menggantinya.",
        "descNotOnDevice": "Item ini tersimpan di cadangan Anda tetapi tidak ada di Minecraft. Pulihkan untuk memasangnya.",
        "descNewerInCloud": "Versi cadangan ini memiliki perubahan yang belum diterapkan secara lokal. Pulihkan untuk memperbarui.",
        "descInSync": "File lokal Anda cocok dengan snapshot cadangan ini. Tidak perlu pemulihan.",
        "everythingInSync": "Semuanya sudah sinkron",
        "exportAsWorld": "Ekspor sebagai .mcworld",
        "exportAsPack": "Ekspor sebagai .mcpack",
        "exportSuccess": "{{name}} berhasil diekspor",
        "exportFailed": "Gagal mengekspor: {{error}}",
        "missingContentBanner": "Beberapa item yang dicadangkan tidak ada di PC ini. Pulihkan semuanya untuk mengembalikannya, atau pilih item di bawah.",
        "minecraftBlocksRestore": "Tutup Minecraft untuk memulihkan. Memulihkan saat game terbuka dapat merusak dunia Anda.",
        "started": "Pemulihan dimulai",
        "done": "Pemulihan selesai.",
        "copyNote": "Dunia yang dipulihkan sebagai salinan muncul di daftar dunia dengan \"(Restored\" dan tanggal setelah namanya.",
        "partial": "Pemulihan selesai, tetapi beberapa file tidak dapat dipulihkan. Coba lagi, atau pulihkan item tersebut satu per satu.",
        "selectVersion": "Pilih versi cadangan sebelum memulihkan.",
        "selectItemFirst": "Pilih setidaknya satu item untuk dipulihkan.",
        "chooseVersion": "Pilih versi cadangan",
        "loadFailed": "Gagal memuat versi cadangan: {{error}}",
        "confirm": {
          "recoverAllTitle": "Pulihkan Semua Item",
          "restoreSelectedTitle_other": "Pulihkan item yang dipilih ({{count}})",
          "restoringFrom": "Memulihkan semua item dari:",
          "snapshotLabel": "Titik cadangan",
          "changedFiles_other": "{{count}} file berubah",
          "restoreFromSummary": "Periksa apa yang akan berubah di PC ini sebelum memulihkan.",
          "statInSync": "Sinkron",
          "statToRestore": "Akan Dipulihkan",
          "statConflicts": "Konflik",
          "noConflicts": "Ini akan memulihkan {{missing}} item yang hilang dan memperbarui {{pending}} item dari cadangan Anda. Item yang sudah terbaru tidak akan diubah.",
          "hasConflicts_other": "{{count}} item memiliki perubahan lokal yang berbeda dari cadangan.",
          "policyTitle": "Kebijakan Penyelesaian Konflik",
          "policySafe": "Mode Aman (Disarankan)",
          "policySafeDesc": "Pulihkan dunia yang berkonflik sebagai salinan baru dan pertahankan paket/skin lokal. Tidak ada pekerjaan lokal yang akan ditimpa.",
          "policySkip": "Lewati Item yang Berkonflik",
          "policySkipDesc": "Hanya pulihkan item yang hilang. Biarkan semua dunia, paket, dan skin yang diubah secara lokal tetap utuh.",
          "policyCustom": "Tinjau Setiap Item",
          "policyCustomDesc": "Buka penyelesai konflik per item untuk menentukan penanganan setiap item yang berkonflik.",
          "policyOverwrite": "Timpa Semua Perubahan Lokal",
          "policyOverwriteDesc": "Ganti semua file lokal dengan versi cadangan. Peringatan: Perubahan lokal yang belum disimpan akan hilang.",
          "proceed": "Lanjutkan Pemulihan",
          "selectedNotInSnapshot_other": "{{count}} item yang dipilih tidak ada di titik cadangan ini dan tidak akan dipulihkan. Pilih titik cadangan lain di atas, atau pulihkan dari riwayat versinya masing-masing."
        },
        "conflicts": {
          "title": "Selesaikan Konflik Pemulihan",
          "desc": "Pilih cara menyelesaikan konflik sebelum memulihkan.",
          "filesCount_other": "{{count}} file berkonflik terdeteksi",
          "restoreAsCopy": "Pulihkan sebagai Salinan Baru (Default Aman)",
          "restoreAsCopyDesc": "Memulihkan sebagai salinan dunia terpisah sehingga dunia lokal Anda saat ini tetap aman dan tidak tersentuh.",
          "overwriteLocal": "Timpa Dunia Lokal",
          "overwriteLocalDesc": "Mengganti dunia lokal sepenuhnya dengan versi cadangan.",
          "overwriteLocalPack": "Timpa Paket Lokal",
          "overwriteLocalPackDesc": "Mengganti file paket lokal sepenuhnya dengan versi cadangan.",
          "overwriteLocalSkin": "Timpa Skin Lokal",
          "overwriteLocalSkinDesc": "Mengganti skin lokal sepenuhnya dengan versi cadangan.",
          "skip": "Lewati",
          "skipDesc": "Pertahankan dunia lokal saat ini dan lewati pemulihannya.",
          "skipPack": "Lewati Paket",
          "skipPackDesc": "Pertahankan paket lokal saat ini dan lewati pemulihannya.",
          "skipSkin": "Lewati Skin",
          "skipSkinDesc": "Pertahankan skin lokal saat ini dan lewati pemulihannya.",
          "apply": "Terapkan dan Pulihkan"
        }
      },
      "toggle": {
        "title": "Sertakan dalam Cadangan Cloud",
        "hint": "Pilih apakah Cadangan Cloud menyertakan item ini. Ini menggantikan pengaturan jenis.",
        "never": "Belum dicadangkan",
        "backedUp": "Dicadangkan {{when}}",
        "outdated": "Perubahan belum dicadangkan · cadangan terakhir {{when}}",
        "versionHistory": "Riwayat versi",
        "versionHistoryHint": "Lihat dan pulihkan versi cadangan yang lebih lama",
        "saveFailed": "Pengaturan tidak dapat disimpan."
      }
    },
    "accountTitle": "Akun",
    "accountDesc": "Akunmu menjaga profil dan pengaturan tetap sama di semua perangkatmu.",
    "accountUnavailableTitle": "Akun tidak tersedia",
    "signedInAs": "Masuk sebagai {{name}}",
    "notSignedIn": "Belum masuk",
    "manageAccount": "Kelola akun",
    "syncMetadataTitle": "Sinkronisasi Awan (Hanya Metadata)",
    "syncUnavailableTitle": "Sinkronisasi awan tidak tersedia",
    "sync": "Sinkronisasi Awan",
    "syncDesc": "Sinkronkan profil add-on dan metadata paket ke akun awanmu secara otomatis, dan ambil data awan terbaru saat aplikasi dimulai.",
    "signInToEnable": "Masuk untuk mengaktifkan fitur ini.",
    "statusOnline": "Status Awan: Daring",
    "statusDisabled": "Status Awan: Nonaktif",
    "uploading_one": "Mengunggah {{count}} perubahan tertunda",
    "uploading_other": "Mengunggah {{count}} perubahan tertunda",
    "lastSynced": "Terakhir disinkronkan: {{date}}",
    "syncProfiles": "Sinkronkan Profil Add-on",
    "syncProfilesDesc": "Cadangkan dan sinkronkan profil add-on ke awan.",
    "syncPacks": "Sinkronkan Paket",
    "syncPacksDesc": "Cadangkan dan sinkronkan metadata paket ke awan (add-on, paket sumber daya, dan paket perilaku).",
    "syncFrequency": "Frekuensi Sinkronisasi",
    "syncFrequencyDesc": "Pilih kapan aplikasi menyinkronkan datamu dengan awan. Semua pilihan interval juga menyinkronkan saat aplikasi dimulai.",
    "syncTrigger": {
      "onEachEdit": "Setiap Kali Diubah",
      "onStartupOnly": "Hanya Saat Dimulai",
      "every15m": "Setiap 15 Menit",
      "every30m": "Setiap 30 Menit",
      "every1h": "Setiap 1 Jam",
      "every2h": "Setiap 2 Jam"
    },
    "gate": {
      "title": "Masuk untuk memakai Awan",
      "description": "Masuk ke akun Tessaline untuk menyinkronkan profil add-on dan metadata paket antarperangkat serta menyiapkan cadangan awan.",
      "signInButton": "Masuk"
    }
  },
  "language": {
    "fallbackMessage": "File terjemahan tidak ditemukan, memakai bahasa Inggris",
    "failedChange": "Gagal mengganti bahasa",
    "title": "Bahasa",
    "description": "Bahasa antarmuka. Teks dari paket dan dunia tetap memakai bahasanya sendiri.",
    "systemOption": "Bahasa sistem",
    "note": "Pesan yang berasal dari file game ditampilkan apa adanya."
  },
  "title": "Pengaturan",
  "subtitle": "Atur Tessaline sesuai keinginanmu",
  "notAvailableInBuild": "Bagian aplikasi ini belum tersedia di versi ini.",
  "tabs": {
    "appearance": "Tampilan",
    "installation": "Pemasangan",
    "skinEditor": "Editor Skin",
    "updates": "Pembaruan",
    "cloud": "Awan",
    "directories": "Folder",
    "language": "Bahasa",
    "about": "Tentang"
  },
  "appearance": {
    "title": "Tampilan",
    "description": "Pilih tampilan antarmuka. Perubahan langsung diterapkan.",
    "interfaceStyle": "Gaya Antarmuka",
    "interfaceStyleDesc": "Tampilan aplikasi secara keseluruhan.",
    "workshop": "Bengkel",
    "classic": "Klasik",
    "bedrock": "Bedrock",
    "accentColor": "Warna Aksen",
    "accentColorDesc": "Dipakai untuk sorotan, tombol, dan pilihan pada gaya saat ini.",
    "accentOptions": {
      "green": "Hijau",
      "brown": "Cokelat",
      "blue": "Biru",
      "red": "Merah",
      "violet": "Ungu"
    },
    "colorMode": "Mode Warna",
    "colorModeDesc": "Ikuti sistem, atau selalu pakai warna gelap atau terang.",
    "colorModeOptions": {
      "system": "Sistem",
      "dark": "Gelap",
      "light": "Terang"
    },
    "interfaceSize": "Ukuran Antarmuka",
    "interfaceSizeDesc": "Membuat teks dan kontrol lebih kecil atau lebih besar.",
    "interfaceSizeNames": {
      "compact": "Ringkas",
      "default": "Bawaan",
      "comfortable": "Lega"
    },
    "interfaceSizeReset": "Atur ulang",
    "interfaceSizeError": "Ukuran antarmuka tidak dapat diubah.",
    "emberCompanion": "Ember si kucing",
    "emberCompanionDesc": "Kucing kecil yang tinggal di tema Bedrock. Ia menjelajahi aplikasi, tidur siang, bermain, dan menanggapi apa yang kamu lakukan. Elus, sentuh hidungnya, atau angkat dia.",
    "holidayDecorations": "Dekorasi Liburan",
    "holidayDecorationsDesc": "Salju di bilah judul dan tombol Marketplace selama liburan musim dingin, ditambah topi meriah untuk Ember. Ditampilkan dari 1 Desember hingga 6 Januari."
  },
  "installation": {
    "title": "Pemasangan",
    "description": "Apa yang terjadi saat kamu memasang paket, add-on, dan dunia.",
    "moveSourceToTrash": {
      "label": "Pindahkan file yang dipasang ke Recycle Bin",
      "description": "Setelah pemasangan berhasil, file sumber dipindahkan ke Recycle Bin."
    },
    "downgradeBehavior": "Versi Lama",
    "downgradeBehaviorDesc": "Apa yang dilakukan jika pemasangan akan mengganti paket dengan versi yang lebih lama.",
    "downgradeBehaviorOptions": {
      "ask": "Tanya setiap kali",
      "allow": "Selalu izinkan"
    },
    "historyRetention": "Log Pemasangan",
    "historyRetentionDesc": "Berapa banyak pemasangan yang disimpan log di halaman Pasang.",
    "historyRetentionOptions": {
      "10": "10 entri",
      "25": "25 entri",
      "50": "50 entri",
      "100": "100 entri",
      "200": "200 entri"
    },
    "historyRetentionCustom": "{{count}} entri"
  },
  "skinEditor": {
    "title": "Editor Skin",
    "description": "Bawaan untuk editor skin di halaman Skin.",
    "canvasSection": "Kanvas",
    "editingSection": "Penyuntingan",
    "recentSection": "Item Terbaru",
    "defaultView": "Tampilan Bawaan",
    "defaultViewDesc": "Tampilan saat editor dibuka.",
    "defaultViewOptions": {
      "2d": "Tekstur",
      "3d": "Model"
    },
    "showGrid": "Kisi Piksel",
    "showGridDesc": "Tampilkan kisi pada tekstur saat editor dibuka.",
    "gridColor": "Warna Kisi",
    "gridColorOptions": {
      "white": "Putih",
      "black": "Hitam"
    },
    "gridStyle": "Ketebalan Kisi",
    "gridStyleOptions": {
      "subtle": "Tipis",
      "normal": "Sedang",
      "strong": "Tebal"
    },
    "canvasTheme": "Latar Kanvas",
    "canvasThemeDesc": "Pola papan catur di belakang piksel transparan.",
    "canvasThemeOptions": {
      "light": "Terang",
      "dark": "Gelap"
    },
    "previewBackground": "Latar Pratinjau",
    "previewBackgroundOptions": {
      "transparent": "Transparan",
      "dark": "Gelap",
      "light": "Terang"
    },
    "historyLimit": "Riwayat Urungkan",
    "historyLimitDesc": "Berapa langkah yang bisa diurungkan untuk setiap skin.",
    "historySteps": "{{count}} langkah",
    "autosaveDelay": "Simpan Otomatis",
    "autosaveDelayDesc": "Seberapa cepat pekerjaanmu disimpan setelah ada perubahan.",
    "autosaveDelayOptions": {
      "fast": "Cepat",
      "normal": "Sedang",
      "relaxed": "Santai"
    },
    "recentSkinsLimit": "Skin Terbaru",
    "recentSkinsLimitDesc": "Berapa banyak skin yang baru dibuka yang diingat editor.",
    "recentSkinsCount": "{{count}} skin",
    "clearRecent": "Bersihkan Daftar Terbaru",
    "clearRecentDesc": "Lupakan skin yang baru dibuka atau warna yang baru dipakai.",
    "clearRecentSkins": "Bersihkan skin",
    "clearRecentColors": "Bersihkan warna",
    "recentSkinsCleared": "Skin terbaru dibersihkan",
    "recentColorsCleared": "Warna terbaru dibersihkan",
    "reset": "Atur Ulang Preferensi",
    "resetDesc": "Kembalikan setiap preferensi editor skin ke nilai bawaannya.",
    "resetButton": "Kembalikan ke bawaan",
    "resetDone": "Preferensi editor skin diatur ulang",
    "saveFailed": "Pengaturan editor skin tidak dapat disimpan. Silakan coba lagi."
  },
  "updates": {
    "title": "Pembaruan",
    "description": "Cara Tessaline menjaga dirinya tetap terbaru.",
    "autoDownload": "Unduh Pembaruan Secara Otomatis",
    "autoDownloadDesc": "Versi baru diunduh di latar belakang dan dipasang saat kamu memilih.",
    "autoDownloadOpts": {
      "on": "Aktif",
      "off": "Nonaktif"
    }
  },
  "directories": {
    "title": "Folder Game",
    "description": "Folder Minecraft yang paket dan dunianya ditampilkan Tessaline.",
    "warning": "Ubah folder ini hanya jika Minecraft menyimpan datanya di tempat lain. Konten di folder yang tidak lagi tercantum tidak akan ditampilkan.",
    "primary": "Utama",
    "shared": "Bersama",
    "profile": "Profil",
    "loading": "Memuat folder...",
    "none": "Folder game tidak ditemukan.",
    "open": "Buka folder",
    "change": "Ubah",
    "chooseFolder": "Pilih folder",
    "remove": "Hapus",
    "removeNamed": "Hapus {{path}}",
    "addFolders": "Tambah folder",
    "resetToDefault": "Kembalikan ke bawaan",
    "unavailableTitle": "Folder game tidak tersedia"
  },
  "about": {
    "title": "Tentang",
    "version": "Versi {{version}}",
    "description": "Tessaline mengelola paket, add-on, dunia, dan skin Minecraft: Bedrock Edition di komputer ini.",
    "changelog": "Catatan perubahan",
    "community": "Komunitas",
    "legal": "Informasi hukum",
    "read": "Baca",
    "feedback": {
      "title": "Beri Masukan",
      "description": "Beri tahu kami apa yang sudah baik dan apa yang bisa lebih baik. Kurang dari semenit.",
      "openButton": "Kirim Masukan",
      "formTitle": "Bagikan masukanmu",
      "formDescription": "Beri nilai pengalamanmu dan tambahkan komentar jika mau.",
      "ratingPrompt": "Berapa nilai yang kamu berikan untuk Tessaline?",
      "starLabel_one": "{{count}} bintang",
      "starLabel_other": "{{count}} bintang",
      "commentLabel": "Komentar tambahan (opsional)",
      "commentPlaceholder": "Apa yang kamu suka, tidak suka, atau ingin lihat berikutnya...",
      "counter": "{{count}} / 1200",
      "submit": "Kirim masukan",
      "chooseRating": "Pilih nilai bintang sebelum mengirim.",
      "thanks": "Terima kasih atas masukanmu!",
      "error": "Galat: {{error}}"
    },
    "discord": "Komunitas Discord",
    "discordDesc": "Bergabunglah ke server komunitas kami untuk berbagi kreasi, mendapat bantuan, dan mengikuti fitur baru.",
    "joinDiscord": "Gabung Discord",
    "kofi": "Dukung Proyek Ini",
    "kofiDesc": "Tessaline dibuat di waktu luang. Donasi kecil membantu proyek ini terus berjalan.",
    "supportButton": "Donasi",
    "privacyPolicy": "Kebijakan Privasi",
    "privacyPolicyDesc": "Apa yang disimpan dan dikirim Tessaline, dan alasannya.",
    "terms": "Ketentuan Layanan",
    "termsDesc": "Ketentuan penggunaan Tessaline dan layanan daringnya."
  }
} satisfies TranslationTree;

export const common = {
  "loading": "Memuat...",
  "cancel": "Batal",
  "selectAll": "Pilih Semua",
  "deselectAll": "Batalkan Semua",
  "close": "Tutup",
  "saving": "Menyimpan...",
  "enabled": "Aktif",
  "disabled": "Nonaktif",
  "signIn": "Masuk",
  "refresh": "Muat ulang",
  "select": "Pilih",
  "clear": "Hapus teks",
  "dismiss": "Abaikan",
  "delete": "Hapus",
  "tryAgain": "Coba lagi",
  "peekInside": "Lihat isi",
  "openFolder": "Buka folder",
  "prev": "Sebelumnya",
  "next": "Berikutnya",
  "showingRange": "{{first}}–{{last}} dari {{total}}",
  "failedDismissCloudMetadata": "Gagal mengabaikan metadata cloud: {{error}}",
  "exportedFailed": "Diekspor {{exported}}, gagal {{failed}}",
  "save": "Simpan",
  "rename": "Ganti nama",
  "manage": "Kelola",
  "collapse": "Ciutkan",
  "expand": "Bentangkan",
  "on": "Aktif",
  "off": "Nonaktif",
  "yes": "Ya",
  "no": "Tidak",
  "unknown": "Tidak diketahui",
  "error": "Kesalahan",
  "unexpectedError": "Kesalahan tak terduga",
  "duplicate": "Duplikat",
  "discard": "Buang",
  "applying": "Menerapkan...",
  "doNotApply": "Jangan terapkan",
  "applySubset": "Terapkan yang terpasang",
  "reset": "Atur ulang",
  "createAccount": "Buat akun",
  "verifyAndSignIn": "Verifikasi kode dan lanjut masuk",
  "usedEmailLink": "Saya sudah memakai tautan email, lanjut masuk",
  "resendVerification": "Kirim ulang email verifikasi",
  "backToCreateAccount": "Kembali ke pembuatan akun",
  "iveVerifiedEmail": "Saya sudah memverifikasi email",
  "useDifferentAccount": "Gunakan akun lain",
  "backToSignIn": "Kembali ke halaman masuk",
  "sendResetEmail": "Kirim email atur ulang",
  "resetPassword": "Atur Ulang Kata Sandi",
  "show": "Tampilkan",
  "hide": "Sembunyikan",
  "signOut": "Keluar",
  "resendEmail": "Kirim ulang email",
  "uploading": "Mengunggah...",
  "saveChanges": "Simpan perubahan",
  "resendCode": "Kirim ulang kode",
  "sendNewCode": "Kirim kode baru",
  "sendVerificationCode": "Kirim kode verifikasi",
  "verifyAndUpdate": "Verifikasi & perbarui",
  "google": "Google",
  "xbox": "Xbox",
  "disconnect": "Putuskan"
} satisfies TranslationTree;

export const colorPicker = {
  "open": "Pilih warna",
  "area": "Saturasi dan kecerahan",
  "hue": "Rona",
  "hex": "Warna heksadesimal",
  "red": "Merah",
  "green": "Hijau",
  "blue": "Biru"
} satisfies TranslationTree;

export const button = {
  "export": "Ekspor",
  "delete": "Hapus",
  "dismissBoth": "Abaikan keduanya",
  "removeDismiss": "Hapus / Abaikan",
  "removeBoth": "Hapus keduanya",
  "removeAll": "Hapus semua",
  "peekRp": "Lihat PS",
  "peekBp": "Lihat PP",
  "openRpFolder": "Buka folder PS",
  "openBpFolder": "Buka folder PP",
  "exportMcpack": "Ekspor sebagai .mcpack",
  "removeAddon": "Hapus add-on",
  "removeDismissAddon": "Hapus / Abaikan add-on",
  "dismissFromCloud": "Abaikan dari cloud",
  "createWorld": "Buat Dunia",
  "creating": "Membuat...",
  "exportMcworld": "Ekspor sebagai .mcworld",
  "openFolder": "Buka Folder",
  "removeWorld": "Hapus Dunia",
  "savePacks": "Simpan Paket",
  "saveSettings": "Simpan Pengaturan",
  "newProfile": "Baru",
  "applyToWorld": "Terapkan ke Dunia",
  "createProfile": "Buat Profil",
  "addPacksToProfile": "Tambah Paket",
  "editPacks": "Edit Paket",
  "removeFromProfile": "Hapus dari profil",
  "applyProfile": "Terapkan Profil",
  "addPacks_other": "Tambah {{count}} Paket",
  "updateSelection": "Perbarui Pilihan"
} satisfies TranslationTree;

export const toast = {
  "dismiss": "Tutup notifikasi",
  "failedScanAddons": "Gagal memindai add-on: {{error}}",
  "failedScanWorlds": "Gagal memindai dunia: {{error}}",
  "failedStartProviderSignIn": "Gagal memulai proses masuk penyedia.",
  "continueSignInBrowser": "Lanjutkan masuk ke {{provider}} di peramban.",
  "couldNotStartRestoreOnboarding": "Tidak dapat memulai pemulihan: {{error}}",
  "byosBackupFailedTitle": "Cadangan awan gagal",
  "byosBackupFailedReauth": "Koneksi {{provider}} kedaluwarsa, jadi pencadangan terjadwal tidak berjalan. Hubungkan ulang agar kontenmu tetap terlindungi.",
  "byosBackupFailedQuota": "Penyimpanan {{provider}} penuh, jadi pencadangan terjadwal tidak dapat disimpan. Kosongkan ruang atau sesuaikan apa yang dicadangkan.",
  "byosBackupFailedGeneric": "Pencadangan terjadwal gagal: {{message}} Kami akan mencoba lagi secara otomatis. Buka Pengaturan → Awan untuk detailnya.",
  "byosBackupFailedAction": "Buka pengaturan cadangan",
  "cloudSyncEnabled": "Fitur Sinkronisasi Awan kini aktif.",
  "controlSyncSettings": "Atur sinkronisasi",
  "cloudSyncReminderDesc": "Sinkronkan profil add-on dan metadata paket antarperangkat secara otomatis.",
  "failedLoadSettings": "Gagal memuat pengaturan: {{error}}",
  "failedLoadPaths": "Gagal memuat folder game: {{error}}",
  "failedOpenDialog": "Pemilih folder tidak dapat dibuka: {{error}}",
  "settingSaveFailed": "Pengaturan tidak dapat disimpan, nilai sebelumnya dikembalikan.",
  "settingSaveFailedWithError": "Pengaturan tidak dapat disimpan: {{error}}",
  "themeSwitched": "Beralih ke {{variant}}",
  "accentSwitched": "Warna aksen diatur ke {{accent}}",
  "languageChanged": "Bahasa diubah ke {{language}}",
  "directoryUpdated": "Folder game diperbarui",
  "directoriesAdded": "Folder game ditambahkan: {{count}}",
  "directoryAlreadyListed": "Folder itu sudah ada di daftar.",
  "directoryRemoved": "Folder game dihapus",
  "pathsReset": "Folder game dikembalikan ke bawaan",
  "cloudSyncToggled": "Sinkronisasi awan {{status}}",
  "cloudSyncDisabledAllOff": "Sinkronisasi awan dinonaktifkan: semua kategori sinkronisasi dimatikan",
  "profileSyncToggled": "Sinkronisasi profil add-on {{status}}",
  "packSyncToggled": "Sinkronisasi paket {{status}}",
  "syncFrequencySet": "Frekuensi sinkronisasi awan diatur ke {{val}}",
  "genericError": "Terjadi kesalahan. Silakan coba lagi.",
  "removedAddon": "\"{{name}}\" dihapus",
  "failedRemoveAddon": "Gagal menghapus add-on: {{error}}",
  "dismissedFromCloud": "\"{{name}}\" diabaikan dari cloud",
  "dismissedCloudAddon": "Add-on cloud \"{{name}}\" diabaikan",
  "dismissedCloudMetadata_one": "{{count}} entri metadata cloud untuk \"{{name}}\" diabaikan",
  "dismissedCloudMetadata_other": "{{count}} entri metadata cloud untuk \"{{name}}\" diabaikan",
  "removedLocalPack_one": "Paket lokal untuk \"{{name}}\" dihapus",
  "removedLocalPack_other": "Paket-paket lokal untuk \"{{name}}\" dihapus",
  "failedRemoveLocalPack_one": "Gagal menghapus {{count}} paket lokal untuk \"{{name}}\"",
  "failedRemoveLocalPack_other": "Gagal menghapus {{count}} paket lokal untuk \"{{name}}\"",
  "partiallyRemoved": "\"{{name}}\" dihapus sebagian",
  "exportedAddon": "\"{{name}}\" diekspor",
  "failedExport": "Gagal mengekspor: {{error}}",
  "cloudOnlyCannotExport": "Entri yang hanya ada di cloud tidak dapat diekspor karena tidak terpasang di komputer ini.",
  "exportedPacks_one": "{{count}} paket diekspor",
  "exportedPacks_other": "{{count}} paket diekspor",
  "skippedCloudOnlyExport_one": "{{count}} entri khusus cloud dilewati saat ekspor.",
  "skippedCloudOnlyExport_other": "{{count}} entri khusus cloud dilewati saat ekspor.",
  "bulkExportFailed": "Ekspor massal gagal: {{error}}",
  "removedAddons_one": "{{count}} add-on dihapus",
  "removedAddons_other": "{{count}} add-on dihapus",
  "failedRemoveAddons_one": "Gagal menghapus {{count}} add-on",
  "failedRemoveAddons_other": "Gagal menghapus {{count}} add-on",
  "copiedToClipboard": "Disalin ke papan klip",
  "failedCopyToClipboard": "Gagal menyalin ke papan klip",
  "worldSettingsSaved": "Pengaturan dunia disimpan",
  "failedSaveWorldSettings": "Gagal menyimpan pengaturan: {{error}}",
  "worldCreated": "Dunia dibuat",
  "failedCreateWorld": "Gagal membuat dunia: {{error}}",
  "renamedWorld": "Nama dunia diganti menjadi \"{{name}}\"",
  "failedRenameWorld": "Gagal mengganti nama dunia: {{error}}",
  "updatedWorldPacks": "Paket untuk \"{{name}}\" diperbarui",
  "failedUpdateWorldPacks": "Gagal memperbarui paket: {{error}}",
  "exportedWorld": "\"{{name}}\" diekspor",
  "exportedWorlds_other": "{{count}} dunia diekspor",
  "removedWorld": "Dunia \"{{name}}\" dihapus",
  "failedRemoveWorld": "Gagal menghapus dunia: {{error}}",
  "removedWorlds_other": "{{count}} dunia dihapus",
  "failedRemoveWorlds_other": "Gagal menghapus {{count}} dunia",
  "noValidFiles": "Tidak ditemukan file atau folder add-on yang valid. Didukung: .mcpack, .mcaddon, .mcworld, .mctemplate, .zip, atau folder",
  "unableToReadDroppedFiles": "Tidak dapat membaca jalur file yang dilepas. Silakan klik untuk menelusuri sebagai gantinya.",
  "profileCreated": "Profil \"{{name}}\" dibuat",
  "profileSaved": "Profil \"{{name}}\" disimpan",
  "failedSaveProfile": "Gagal menyimpan profil: {{error}}",
  "duplicatedProfile": "Diduplikat sebagai \"{{name}}\"",
  "failedDuplicateProfile": "Gagal menduplikat profil: {{error}}",
  "profileDeleted": "Profil \"{{name}}\" dihapus",
  "failedDeleteProfile": "Gagal menghapus profil: {{error}}",
  "failedApplyProfile": "Gagal menerapkan profil: {{error}}",
  "failedRefreshProfiles": "Gagal memuat ulang profil: {{error}}",
  "backupNoItemsChosen": "Pilih setidaknya satu item untuk dicadangkan.",
  "backupScopeMinRequired": "Setidaknya satu kategori cadangan harus tetap dipilih",
  "byosBackupDone": "Pencadangan selesai.",
  "byosBackupNotRun": "Pencadangan tidak berjalan: {{message}}",
  "byosBackupPartial": "Pencadangan selesai, tetapi beberapa file tidak dapat diunggah. File tersebut akan dicoba lagi lain kali.",
  "byosBackupUpToDate": "Tidak ada yang baru untuk dicadangkan. Cadangan Anda sudah terbaru.",
  "byosSwitchBlockedWhileRunning": "Pencadangan atau pemulihan sedang berlangsung. Tunggu sampai selesai sebelum mengganti penyedia.",
  "failedDisconnectProvider": "Gagal memutuskan penyedia: {{error}}",
  "failedFetchBackupStatus": "Gagal mengambil status cadangan: {{error}}",
  "errorWithText": "Galat: {{error}}"
} satisfies TranslationTree;

export const updater = {
  "updateComplete": "Pembaruan selesai!",
  "checking": "Memeriksa pembaruan…",
  "available": "Pembaruan tersedia (v{{version}})",
  "downloading": "Mengunduh {{percent}}%",
  "readyToInstall": "Siap memasang v{{version}}",
  "failed": "Pembaruan gagal",
  "upToDate": "Sudah terbaru",
  "viewChangelog": "Lihat Catatan Perubahan",
  "restartToInstall": "Mulai ulang untuk memasang",
  "downloadUpdate": "Unduh pembaruan",
  "downloadAgain": "Unduh lagi",
  "checkForUpdates": "Periksa pembaruan",
  "failedBanner": "Kami tidak dapat memeriksa atau memasang pembaruan. Jika versi yang lebih baru tersedia, silakan pasang dari situs web.",
  "openWebsite": "Buka situs web",
  "dismiss": "Tutup"
} satisfies TranslationTree;

export const greeting = {
  "morning": "Selamat pagi",
  "afternoon": "Selamat siang",
  "evening": "Selamat malam"
} satisfies TranslationTree;

export const time = {
  "justNow": "Baru saja",
  "minutesAgo": "{{count}} mnt lalu",
  "hoursAgo": "{{count}} jam lalu",
  "daysAgo": "{{count}} hr lalu"
} satisfies TranslationTree;

export const days = {
  "sunday": "Minggu",
  "monday": "Senin",
  "tuesday": "Selasa",
  "wednesday": "Rabu",
  "thursday": "Kamis",
  "friday": "Jumat",
  "saturday": "Sabtu"
} satisfies TranslationTree;

export const type = {
  "resource": "Sumber daya",
  "behavior": "Perilaku",
  "skin": "Skin",
  "world": "Dunia",
  "resourcePack": "Paket Sumber Daya",
  "behaviorPack": "Paket Perilaku"
} satisfies TranslationTree;

export const stat = {
  "addons": "Add-on",
  "resourcePacks": "Paket Sumber Daya",
  "behaviorPacks": "Paket Perilaku",
  "worlds": "Dunia",
  "totalSize": "Ukuran Total",
  "days": "Hari {{count}}",
  "inGameDay": "Hari dalam game",
  "lastPlayedAgo": "Terakhir dimainkan {{when}}"
} satisfies TranslationTree;

export const quickActions = {
  "installAddon": "Pasang Add-on",
  "importMcaddon": "Impor file .mcaddon",
  "settings": "Pengaturan",
  "configurePaths": "Atur jalur & tema"
} satisfies TranslationTree;

export const dashboard = {
  "recentlyModified": "Baru Diubah",
  "viewAll": "Lihat semua",
  "quickActions": "Aksi Cepat",
  "storage": "Penyimpanan",
  "itemSummary": "Kamu punya {{count}} item dengan total {{size}}",
  "byosAttention": "Kontenmu mungkin tidak dicadangkan sampai masalah ini diperbaiki."
} satisfies TranslationTree;

export const empty = {
  "noItemsYet": "Belum ada item",
  "noItemsYetDesc": "Pasang add-on atau buat dunia untuk melihatnya di sini.",
  "addonScanFailed": "Tidak dapat memuat add-on Anda",
  "addonScanFailedDesc": "Terjadi kesalahan saat memindai. Periksa jalur Minecraft di Pengaturan, lalu coba lagi.",
  "noMatchingAddons": "Tidak ada add-on yang cocok",
  "tryDifferentSearch": "Coba kata pencarian lain.",
  "noAddonsFound": "Tidak ada add-on",
  "noAddonsFoundDesc": "Pasang add-on dari halaman Pasang, atau periksa jalur Minecraft di Pengaturan.",
  "noWorldsFound": "Tidak ada dunia",
  "noWorldsFoundDesc": "Buat dunia di Minecraft, atau periksa jalur Minecraft di Pengaturan.",
  "noMatchingWorlds": "Tidak ada dunia yang cocok",
  "noPacksFound": "Tidak ada paket",
  "noPacksFoundDesc": "Pasang paket melalui halaman Instal terlebih dahulu.",
  "noPacksMatch": "Tidak ada paket yang cocok",
  "tryAdjustingFilters": "Coba ubah filter Anda.",
  "noProfilesYet": "Belum ada profil",
  "clickNewProfile": "Klik \"Baru\" untuk membuat profil.",
  "noProfilesMatch": "Tidak ada profil yang cocok",
  "noPacksAdded": "Belum ada paket. Klik Tambah Paket untuk memasukkan paket sumber daya dan perilaku.",
  "noProfileSelected": "Tidak ada profil yang dipilih",
  "noProfileSelectedDesc": "Pilih profil dari daftar, atau buat profil baru untuk mengelompokkan paket sumber daya dan perilaku.",
  "createWorldFirst": "Buat dunia terlebih dahulu."
} satisfies TranslationTree;

export const tooltip = {
  "minimize": "Perkecil",
  "maximize": "Perbesar",
  "close": "Tutup",
  "clickToViewDetails": "Klik untuk melihat detail",
  "selectMultipleAddons": "Pilih beberapa add-on",
  "exitSelectionMode": "Keluar dari mode pilih",
  "dismissFromCloud": "Abaikan dari cloud",
  "protectedInBackup": "Dilindungi cadangan",
  "exportSelected": "Ekspor pilihan",
  "deleteSelected": "Hapus pilihan",
  "memoryTier": "Tingkat memori",
  "clickToCopy": "Klik untuk menyalin",
  "selectMultipleWorlds": "Pilih beberapa dunia",
  "exitSelectionModeWorlds": "Keluar dari mode pilih",
  "editUsername": "Edit nama pengguna",
  "saveUsername": "Simpan nama pengguna"
} satisfies TranslationTree;

export const tabs = {
  "all": "Semua",
  "addons": "Add-on",
  "resourcePacks": "Paket Sumber Daya",
  "behaviorPacks": "Paket Perilaku"
} satisfies TranslationTree;

export const page = {
  "notBuiltTitle": "Halaman {{page}} belum tersedia",
  "notBuiltDesc": "Bagian Tessaline ini masih dibangun. Bagian ini akan muncul di sini pada versi berikutnya.",
  "account": "Akun",
  "loadFailed": "Halaman ini tidak dapat dimuat",
  "addonsTitle": "Add-on",
  "addonsSubtitle": "Jelajahi dan kelola add-on yang terpasang",
  "worldsTitle": "Dunia",
  "worldsSubtitle": "Jelajahi dan kelola dunia Minecraft Bedrock Anda",
  "profilesTitle": "Profil"
} satisfies TranslationTree;

export const search = {
  "addonsAll": "Cari",
  "addonsTab": "Cari add-on",
  "resourcePacks": "Cari paket sumber daya",
  "behaviorPacks": "Cari paket perilaku",
  "worlds": "Cari dunia...",
  "packs": "Cari paket...",
  "filterFiles": "Saring file...",
  "profiles": "Cari profil..."
} satisfies TranslationTree;

export const peek = {
  "peekInside": "Lihat isi",
  "fileCount_other": "{{count}} file",
  "truncated": "· menampilkan 10.000 entri pertama",
  "loading": "Memuat isi…",
  "openFolder": "Buka folder",
  "openFile": "Buka",
  "closePreview": "Tutup pratinjau",
  "expandAll": "Bentangkan semua",
  "collapseAll": "Ciutkan semua",
  "emptyFolder": "Folder add-on ini kosong.",
  "couldNotRead": "Tidak dapat membaca isi add-on.",
  "noFilesMatch": "Tidak ada file yang cocok dengan \"{{search}}\"",
  "noPreview": "Tidak ada pratinjau untuk file ini.",
  "linesCount_other": "{{count}} baris",
  "previewTruncated": "Pratinjau dipotong: ukuran file lebih dari 512 KB.",
  "formatCode": "Rapikan kode",
  "showRaw": "Tampilkan sumber asli",
  "findInCode": "Cari di kode (Ctrl+F)",
  "findPlaceholder": "Cari di file…",
  "noMatches": "Tidak ada hasil",
  "previousMatch": "Hasil sebelumnya (Shift+Enter)",
  "nextMatch": "Hasil berikutnya (Enter)",
  "wrap": "Aktifkan bungkus baris",
  "unwrap": "Nonaktifkan bungkus baris",
  "copyCode": "Salin kode",
  "copied": "Tersalin!"
} satisfies TranslationTree;

export const badge = {
  "dev": "PENGEMBANG",
  "addon": "add-on",
  "rpBp": "PS + PP",
  "rpAndBp": "Paket Sumber Daya + Paket Perilaku",
  "typePack": "Paket {{type}}",
  "cloudOnly": "hanya cloud",
  "notInstalled": "Tidak terpasang di PC ini",
  "partiallyInstalled": "terpasang sebagian",
  "partOfAddon": "Bagian dari add-on",
  "resourcePackShort": "PS",
  "behaviorPackShort": "PP",
  "verified": "Terverifikasi",
  "unverified": "Belum terverifikasi"
} satisfies TranslationTree;

export const placeholder = {
  "noDescription": "Tanpa deskripsi",
  "noDescriptionAvailable": "Tidak ada deskripsi.",
  "profileName": "mis. Bertahan Hidup Baru, Pengaturan PvP...",
  "profileDescription": "Jelaskan kegunaan profil ini...",
  "yourName": "Nama Anda",
  "username": "nama_pengguna",
  "email": "anda@example.com",
  "password": "Minimal 8 karakter",
  "verificationCode": "123456",
  "emailOrUsername": "{{email}} atau nama pengguna",
  "yourPassword": "Kata sandi Anda",
  "digitCode": "Kode 6 digit",
  "newPassword": "Minimal 8 karakter",
  "currentPassword": "Kata sandi Anda saat ini",
  "enterCode": "Masukkan kode"
} satisfies TranslationTree;

export const metadata = {
  "created": "Dibuat: {{date}}",
  "updated": "Diperbarui: {{date}}"
} satisfies TranslationTree;

export const meta = {
  "versionPrefix": "v",
  "size": "Ukuran",
  "version": "Versi",
  "type": "Jenis",
  "modified": "Diubah",
  "pack": "Paket",
  "uuid": "UUID",
  "manifestFormat": "Format Manifes",
  "modules": "Modul",
  "authors": "Pembuat",
  "license": "Lisensi",
  "homepage": "Situs web",
  "generatedWith": "Dibuat dengan",
  "packScope": "Cakupan Paket",
  "seed": "Benih",
  "worldType": "Jenis Dunia",
  "folderName": "Nama Folder",
  "gameVersion": "Versi Game",
  "baseGameVersion": "Versi Dasar Game",
  "experiments": "Eksperimen",
  "loadedInCreative": "Dibuka dalam Kreatif",
  "inGameTime": "Waktu dalam Game",
  "lastPlayed": "Terakhir Dimainkan"
} satisfies TranslationTree;

export const detail = {
  "linkedWith": "Terhubung dengan {{name}} ({{type}})",
  "cloudOnlyInfo": "Paket ini ada di metadata cloud Anda tetapi tidak terpasang di komputer ini.",
  "minecraftVersion": "Minecraft",
  "minecraftVersionValue": "{{version}} atau lebih baru",
  "modifiedAgo": "Diubah {{time}}",
  "subpacks": "Subpaket ({{count}})",
  "usedInWorlds": "Dipakai di {{count}} dunia",
  "usedInWorlds_one": "Dipakai di {{count}} dunia",
  "usedInWorlds_other": "Dipakai di {{count}} dunia",
  "notActiveInWorlds": "Saat ini tidak aktif di dunia mana pun.",
  "activeInGlobalResources": "Paket ini aktif di Sumber Daya Global"
} satisfies TranslationTree;

export const world = {
  "technicalDetails": "Detail Teknis",
  "gameMode": "Mode Permainan",
  "difficulty": "Kesulitan",
  "requireResourcePacks": "Wajibkan Paket Sumber Daya",
  "spawnX": "Titik Muncul X",
  "spawnY": "Titik Muncul Y",
  "spawnZ": "Titik Muncul Z",
  "cheatsEnabled": "Cheat Aktif",
  "worldSettings": "Pengaturan Dunia",
  "gameRules": "Aturan Permainan",
  "cheats": "Cheat",
  "achievements": "Prestasi",
  "generatorOld": "Lama",
  "generatorInfinite": "Tak Terbatas",
  "generatorFlat": "Datar",
  "generatorUnknown": "Tidak diketahui",
  "experimentsCount": "{{count}} aktif",
  "experimentsNone": "Tidak ada",
  "activePacks": "Paket Aktif ({{count}})",
  "managePacks": "Tambah atau hapus paket untuk dunia ini",
  "noActivePacks": "Tidak ada paket aktif",
  "rpCount_other": "🎨 {{count}} PSD",
  "bpCount_other": "⚙️ {{count}} PP",
  "achievementsDisabled": "Prestasi nonaktif",
  "achievementsEnabled": "Prestasi aktif",
  "basic": "Dasar",
  "worldName": "Nama Dunia",
  "myWorldOptional": "Duniaku (opsional)",
  "myWorldDefault": "Duniaku",
  "seed": "Benih",
  "random": "Acak",
  "worldType": "Jenis Dunia",
  "gameplay": "Permainan",
  "options": "Opsi",
  "enableCheats": "Aktifkan Cheat",
  "showCoordinates": "Tampilkan Koordinat",
  "startWithMap": "Mulai dengan Peta",
  "bonusChest": "Peti Bonus"
} satisfies TranslationTree;

export const modal = {
  "leaveUnsavedBody": "Perubahan profil Anda belum disimpan. Tinggalkan halaman ini dan buang perubahan?",
  "leaveWithoutSaving": "Keluar tanpa menyimpan",
  "stayOnPage": "Tetap di halaman",
  "exitConfirmTitle": "Pencadangan atau Pemulihan Sedang Berjalan",
  "exitConfirmBody": "Operasi pencadangan atau pemulihan cloud sedang berjalan. Keluar sekarang dapat memutus operasi file dan menyebabkan data tidak lengkap atau rusak. Yakin ingin keluar?",
  "exitCancel": "Tetap Jalankan",
  "exitForce": "Tetap Keluar",
  "restoreCloudBackupsTitle": "Pulihkan cadangan awanmu di perangkat ini",
  "restoreCloudBackupsBody1": "Kami menemukan pengaturan cadangan yang ada untuk <strong>{{provider}}</strong>.",
  "restoreCloudBackupsBody2": "Hubungkan {{provider}} untuk melanjutkan, lalu kami akan membuka Pusat Pemulihan...",
  "remindMeLater": "Ingatkan nanti",
  "noNever": "Tidak, jangan pernah",
  "openingSignIn": "Membuka proses masuk {{provider}}...",
  "restoreFrom": "Pulihkan dari {{provider}}",
  "areYouSure": "Kamu yakin?",
  "changeDirectoryWarning": "Mengubah folder game akan mengubah paket dan dunia yang ditampilkan dan dikelola Tessaline. Lanjutkan?",
  "removeDirectoryWarning": "Berhenti memindai {{path}}? Tidak ada yang dihapus dari folder.",
  "removeAddonTitle": "Hapus Add-on",
  "dismissCloudAddonTitle": "Abaikan Add-on Cloud",
  "removeAddonBody": "Yakin ingin menghapus \"{{name}}\"? File paket akan dipindahkan ke Tempat Sampah.",
  "dismissCloudAddonBody": "Yakin ingin mengabaikan \"{{name}}\"? Kartu metadata akan dihapus dari cloud Anda tanpa memengaruhi file lokal.",
  "dismissBothCloudBody": "Yakin ingin mengabaikan \"{{name}}\" dari cloud dan menghapus paket lokal? Kartu metadata dihapus dari cloud Anda dan file paket dipindahkan ke Tempat Sampah.",
  "removeDismissMixedBody": "Yakin ingin menghapus/mengabaikan item yang dipilih? File lokal akan dipindahkan ke Tempat Sampah dan entri metadata cloud dihapus.",
  "removeBothLocalBody": "Yakin ingin menghapus kedua paket lokal untuk \"{{name}}\"? File paket akan dipindahkan ke Tempat Sampah.",
  "removeAddonsTitle_one": "Hapus {{count}} Add-on",
  "removeAddonsTitle_other": "Hapus {{count}} Add-on",
  "bulkRemoveBody_one": "Yakin ingin menghapus {{count}} add-on? Semua file add-on yang dipilih akan dipindahkan ke Tempat Sampah.",
  "bulkRemoveBody_other": "Yakin ingin menghapus {{count}} add-on? Semua file add-on yang dipilih akan dipindahkan ke Tempat Sampah.",
  "createNewWorld": "Buat Dunia Baru",
  "manageWorldPacksTitle": "Kelola Paket Dunia",
  "removeWorld": "Hapus Dunia",
  "removeWorldBody": "Yakin ingin menghapus <strong>{{name}}</strong>? File dunia akan dipindahkan ke Tempat Sampah.",
  "removeWorlds_other": "Hapus {{count}} Dunia",
  "removeWorldsBody_other": "Yakin ingin menghapus <strong>{{count}} dunia</strong>? Semua file dunia yang dipilih akan dipindahkan ke Tempat Sampah.",
  "deleteProfileTitle": "Hapus Profil",
  "deleteProfileBody": "Yakin ingin menghapus {{name}}? Tindakan ini tidak dapat dibatalkan.",
  "applyProfileTitle": "Terapkan Profil ke Dunia",
  "applyProfileBody": "Terapkan {{name}} ke sebuah dunia. Paket sumber daya dan perilaku dunia saat ini akan diganti.",
  "applyProfileSummary": "{{rpCount}} paket sumber daya dan {{bpCount}} paket perilaku akan diterapkan.",
  "missingPacksTitle": "Beberapa paket belum terpasang",
  "missingPacksBody": "{{name}} berisi paket yang belum terpasang di PC ini. Jika dilanjutkan, hanya paket yang terpasang yang akan diterapkan ke dunia.",
  "addPacksTitle": "Tambah Paket ke Profil",
  "disconnectProvider": "Putuskan {{provider}}",
  "disconnectProviderDesc": "Putuskan {{provider}} di semua perangkat yang masuk? Cadangan cloud tetap disimpan kecuali Anda memilih menghapusnya di bawah.",
  "switchProvider": "Beralih ke {{provider}}",
  "switchProviderConfirm": "Ganti penyedia",
  "switchProviderDesc": "Beralih dari {{oldProvider}} ke {{newProvider}} akan memutuskan {{oldProvider}} dan memulai ulang pencadangan di {{newProvider}}. Cadangan {{oldProvider}} yang ada tidak disentuh kecuali Anda menghapusnya di bawah. Ini mengubah koneksi di semua perangkat yang masuk.",
  "switchProviderDeleteRemote": "Hapus juga cadangan Tessaline saya di {{provider}}"
} satisfies TranslationTree;

export const bulk = {
  "selected": "{{count}} dipilih",
  "noneSelected": "Tidak ada yang dipilih",
  "exportSelected": "Ekspor dunia yang dipilih ke folder",
  "deleteSelected": "Hapus dunia yang dipilih"
} satisfies TranslationTree;

export const sort = {
  "date": "Tanggal",
  "size": "Ukuran",
  "name": "Nama",
  "newestFirst": "Terbaru dulu",
  "oldestFirst": "Terlama dulu",
  "largestFirst": "Terbesar dulu",
  "smallestFirst": "Terkecil dulu",
  "aToZ": "A → Z",
  "zToA": "Z → A",
  "prefix": "Urutan: ",
  "newest": "Terbaru",
  "oldest": "Terlama",
  "largest": "Terbesar",
  "smallest": "Terkecil"
} satisfies TranslationTree;

export const gameMode = {
  "survival": "Bertahan Hidup",
  "creative": "Kreatif",
  "adventure": "Petualangan",
  "spectator": "Penonton",
  "hardcore": "Ekstrem"
} satisfies TranslationTree;

export const difficulty = {
  "peaceful": "Damai",
  "easy": "Mudah",
  "normal": "Sedang",
  "hard": "Sulit"
} satisfies TranslationTree;

export const gameRules = {
  "groupGeneral": "Pengaturan Umum Dunia",
  "groupSpawn": "Titik Muncul Dunia",
  "groupPlayer": "Pemain & Permainan",
  "groupCombat": "Pertarungan & Kerusakan",
  "groupEnvironment": "Mekanika Dunia & Lingkungan",
  "groupCheatsMaster": "Kontrol Utama",
  "groupCycles": "Lingkungan & Siklus",
  "groupCommands": "Permainan & Perintah",
  "groupAdvanced": "Parameter Lanjutan",
  "showCoordinates": "Tampilkan Koordinat",
  "immediateRespawn": "Muncul Kembali Seketika",
  "pvp": "Tembakan Kawan",
  "fallDamage": "Kerusakan Jatuh",
  "fireDamage": "Kerusakan Api",
  "drowningDamage": "Kerusakan Tenggelam",
  "fireSpreads": "Api Menyebar",
  "tntExplodes": "TNT Meledak",
  "mobLoot": "Jarahan Makhluk",
  "naturalRegeneration": "Regenerasi Alami",
  "tileDrops": "Blok Menjatuhkan Item",
  "respawnBlocksExplode": "Blok Muncul Kembali Meledak",
  "daylightCycle": "Siklus Siang-Malam",
  "weatherCycle": "Siklus Cuaca",
  "mobSpawning": "Kemunculan Makhluk",
  "mobGriefing": "Perusakan oleh Makhluk",
  "entityDrops": "Entitas Menjatuhkan Item",
  "keepInventory": "Simpan Inventaris",
  "commandBlocks": "Blok Perintah",
  "educationFeatures": "Fitur Minecraft Education",
  "randomTickSpeed": "Kecepatan Tick Acak",
  "max4096": "maks. 4096"
} satisfies TranslationTree;

export const warning = {
  "achievementsDisabled": "Prestasi akan dinonaktifkan",
  "achievementsDisabledCreative": "beralih ke mode Kreatif menonaktifkan prestasi dunia ini secara permanen.",
  "achievementsDisabledCheats": "mengaktifkan Cheat menonaktifkan prestasi dunia ini secara permanen."
} satisfies TranslationTree;

export const validation = {
  "worldNameLength": "Nama dunia tidak boleh lebih dari 50 karakter.",
  "worldNameChars": "Nama dunia berisi karakter yang tidak valid.",
  "profileNameRequired": "Nama profil wajib diisi"
} satisfies TranslationTree;

export const status = {
  "unsaved": "Belum disimpan",
  "unsavedParen": "(belum disimpan)",
  "installed": "Terpasang",
  "missing": "Tidak ada",
  "verified": "Terverifikasi",
  "notVerified": "Belum terverifikasi: periksa kotak masuk untuk email verifikasi.",
  "unsavedChanges": "Ada perubahan yang belum disimpan"
} satisfies TranslationTree;

export const label = {
  "profileIcon": "Ikon Profil",
  "profileName": "Nama Profil",
  "description": "Deskripsi",
  "optional": "(opsional)",
  "packs": "Paket",
  "displayName": "Nama tampilan",
  "username": "Nama pengguna",
  "email": "Surel",
  "password": "Kata sandi",
  "emailOrUsername": "Email atau nama pengguna",
  "emailAddress": "Alamat email",
  "verificationCode": "Kode Verifikasi",
  "newPassword": "Kata sandi baru",
  "currentPassword": "Kata sandi saat ini",
  "emailVerificationCode": "Kode verifikasi email",
  "privateProfile": "Profil pribadi",
  "privateProfileDesc": "Hanya Anda yang dapat melihat data profil Anda"
} satisfies TranslationTree;

export const packType = {
  "resource": "Sumber Daya",
  "behavior": "Perilaku",
  "other": "Lainnya",
  "dev": "Pengembangan",
  "addonRpBp": "Add-on · PSD + PP",
  "addonDev": "Add-on · PSD + PP · Pengembangan"
} satisfies TranslationTree;

export const pack = {
  "resourcePackVersion": "Paket Sumber Daya · v{{version}}",
  "behaviorPackVersion": "Paket Perilaku · v{{version}}"
} satisfies TranslationTree;

export const profile = {
  "packCount_other": "{{count}} paket",
  "packCounts": "{{resource}} sumber daya · {{behavior}} perilaku"
} satisfies TranslationTree;

export const dangerZone = {
  "deleteProfileDesc": "Hapus profil ini secara permanen. Paket dan dunia yang terpasang tidak terpengaruh."
} satisfies TranslationTree;

export const packPicker = {
  "selectionCount": "{{checked}} dipilih · {{shown}} ditampilkan"
} satisfies TranslationTree;

export const units = {
  "bytes": " B",
  "kilobytes": " KB",
  "megabytes": " MB",
  "gigabytes": " GB"
} satisfies TranslationTree;

export const error = {
  "cloudOnlyDismiss": "Hanya metadata cloud paket sumber daya atau perilaku yang dapat diabaikan.",
  "authNotConfigured": "Masuk belum dikonfigurasi",
  "authConfigDesc": "Atur MAIN_VITE_SUPABASE_URL dan MAIN_VITE_SUPABASE_PUBLISHABLE_KEY di file .env Anda.",
  "allFieldsRequired": "Semua kolom wajib diisi.",
  "emailPasswordRequired": "Email dan kata sandi wajib diisi.",
  "enterEmailAddress": "Masukkan alamat email",
  "fillRequiredFields": "Harap isi semua kolom wajib.",
  "noAccountEmail": "Tidak ada alamat email yang tertaut ke akun ini.",
  "verificationCodeRequired": "Kode verifikasi wajib diisi.",
  "currentPasswordRequired": "Kata sandi saat ini wajib diisi.",
  "newPasswordRequired": "Kata sandi baru wajib diisi.",
  "usernameRequired": "Nama pengguna wajib diisi.",
  "usernameSpaces": "Nama pengguna tidak boleh berisi spasi.",
  "usernameLength": "Nama pengguna harus terdiri dari {{min}}-{{max}} karakter.",
  "usernameChars": "Nama pengguna hanya boleh berisi huruf, angka, garis bawah, dan tanda hubung.",
  "displayNameRequired": "Nama tampilan wajib diisi.",
  "displayNameLength": "Nama tampilan harus terdiri dari {{min}} sampai {{max}} karakter.",
  "emailRequired": "Email wajib diisi.",
  "invalidEmail": "Masukkan alamat email yang valid.",
  "passwordLength": "Kata sandi minimal {{min}} karakter.",
  "passwordLetter": "Kata sandi harus berisi setidaknya satu huruf.",
  "passwordNumber": "Kata sandi harus berisi setidaknya satu angka.",
  "identifierRequired": "Email atau nama pengguna wajib diisi.",
  "signInForBackupProvider": "Masuk ke akun cloud Anda sebelum menghubungkan penyedia cadangan.",
  "service": {
    "noAnswerInTime": "Layanan tidak menjawab tepat waktu.",
    "accountUnreachable": "Tessaline tidak dapat menjangkau layanan akun. Periksa koneksi Anda lalu coba lagi.",
    "cloudUnreachable": "Tessaline tidak dapat menjangkau layanan cloud. Periksa koneksi Anda lalu coba lagi.",
    "updateUnreachable": "Tessaline tidak dapat menjangkau layanan pembaruan. Periksa koneksi Anda lalu coba lagi.",
    "accountHttpError": "Layanan akun menjawab dengan galat (HTTP {{status}}). Coba lagi nanti.",
    "cloudHttpError": "Layanan cloud menjawab dengan galat (HTTP {{status}}). Coba lagi nanti.",
    "accountUnreadable": "Layanan akun mengirim balasan yang tidak dapat dibaca Tessaline. Coba lagi nanti.",
    "cloudUnreadable": "Layanan cloud mengirim balasan yang tidak dapat dibaca Tessaline. Coba lagi nanti.",
    "providerUnreadable": "{{provider}} mengirim balasan yang tidak dapat dibaca Tessaline. Coba lagi nanti.",
    "providerUnreachable": "Tessaline tidak dapat menjangkau {{provider}}: periksa koneksi Anda.",
    "providerTimeout": "{{provider}} tidak menjawab tepat waktu: periksa koneksi Anda lalu coba lagi.",
    "storageUnreachable": "Tessaline tidak dapat menjangkau penyimpanan cloud Anda: periksa koneksi Anda.",
    "storageTimeout": "Penyimpanan cloud Anda tidak menjawab tepat waktu: periksa koneksi Anda lalu coba lagi.",
    "cloudServiceUnreachable": "Tessaline tidak dapat menjangkau layanan cloud: periksa koneksi Anda.",
    "cloudServiceTimeout": "Layanan cloud tidak menjawab tepat waktu: periksa koneksi Anda lalu coba lagi."
  }
} satisfies TranslationTree;

export const toggle = {
  "devPacks": "Paket Dev"
} satisfies TranslationTree;

export const provider = {
  "oneDrive": "OneDrive"
} satisfies TranslationTree;

export const profileIcon = {
  "description": "Ikon unik dibuat untuk profil ini.",
  "regenerate": "Buat ulang"
} satisfies TranslationTree;

export const skins = {
  "title": "Skin",
  "tabs": {
    "viewer": "Penampil",
    "editor": "Editor"
  },
  "toast": {
    "failedLoad": "Gagal memuat pustaka skin: {{error}}"
  },
  "viewer": {
    "library": "Pustaka Skin",
    "refresh": "Muat ulang pustaka",
    "searchPlaceholder": "Cari skin...",
    "clearSearch": "Hapus pencarian",
    "skinCount_one": "{{count}} skin",
    "skinCount_other": "{{count}} skin",
    "devBadge": "DEV",
    "noSkins": "Skin tidak ditemukan",
    "noSkinsDesc": "Pasang paket skin untuk memulai",
    "noActiveSkin": "Tidak ada skin yang dipilih",
    "customSkins": "Skin Kustom",
    "edit": "Ubah Skin",
    "animations": "Animasi",
    "animationIdle": "Diam",
    "animationWalk": "Berjalan",
    "animationRun": "Berlari",
    "animationWave": "Melambai",
    "modelSteve": "Steve",
    "modelAlex": "Alex",
    "modelClassicShort": "Klasik",
    "modelSlimShort": "Ramping",
    "resetZoom": "Atur ulang zoom",
    "bgDark": "Gelap",
    "bgLight": "Terang",
    "bgTransparent": "Transparan",
    "previewUnavailable": "Pratinjau 3D tidak tersedia",
    "webglNotSupported": "WebGL tidak didukung di browser ini",
    "failedLoad": "Gagal memuat skin"
  },
  "editor": {
    "autosaveRecovered": "Perubahan skin yang belum disimpan dipulihkan",
    "save": "Simpan",
    "saveShortcut": "Ctrl+S",
    "saved": "Skin berhasil disimpan",
    "saveError": "Gagal menyimpan skin",
    "skinCreated": "Skin baru dibuat",
    "importError": "Gagal mengimpor skin",
    "invalidFormat": "Format skin tidak valid. Diperlukan PNG 64x64 atau 64x32.",
    "copySuffix": "Salinan",
    "undo": "Urungkan",
    "redo": "Ulangi",
    "grid": "Tampilkan Kisi",
    "brushSizeValue": "Kuas: {{size}}px",
    "checkerboardTheme": "Tema Papan Catur",
    "checkerboardLight": "Terang",
    "checkerboardDark": "Gelap",
    "unsavedChanges": "Ada perubahan yang belum disimpan",
    "unsavedChangesDesc": "Simpan perubahan sebelum keluar?",
    "saveChanges": "Simpan Perubahan",
    "discardChanges": "Buang Perubahan",
    "tools": {
      "pencil": "Pensil",
      "eraser": "Penghapus",
      "fill": "Isi",
      "picker": "Pengambil Warna",
      "pencilShortcut": "P",
      "eraserShortcut": "E",
      "fillShortcut": "G",
      "pickerShortcut": "I"
    },
    "colors": {
      "recent": "Warna terbaru"
    },
    "bodyParts": {
      "previewTitle": "Bagian 3D",
      "showAll": "Tampilkan Semua",
      "hidePart": "Sembunyikan {{part}}",
      "showPart": "Tampilkan {{part}}",
      "head": "Kepala",
      "body": "Badan",
      "rightArm": "Lengan Kanan",
      "leftArm": "Lengan Kiri",
      "rightLeg": "Kaki Kanan",
      "leftLeg": "Kaki Kiri"
    },
    "region": {
      "face": {
        "top": "Atas",
        "bottom": "Bawah",
        "right": "Sisi kanan",
        "left": "Sisi kiri",
        "front": "Depan",
        "back": "Belakang"
      },
      "layer": {
        "base": "Lapisan dasar",
        "outer": "Lapisan luar"
      },
      "unused": "Area tidak terpakai (tidak tampil di game)"
    },
    "paintLayer": {
      "label": "Lapisan cat",
      "auto": "Otomatis",
      "base": "Dasar",
      "outer": "Luar",
      "autoHint": "Mewarnai lapisan di bawah kursor dan tetap di sana selama satu goresan",
      "baseHint": "Hanya mewarnai lapisan dasar. Lapisan luar dibuat samar agar bagian bawahnya terlihat",
      "outerHint": "Hanya mewarnai lapisan luar, termasuk bagian yang kosong"
    },
    "view": {
      "view2d": "Tata Letak 2D",
      "view3d": "Tata Letak 3D",
      "zoomIn": "Perbesar",
      "zoomOut": "Perkecil",
      "resetView": "Atur Ulang Tampilan"
    },
    "templates": {
      "title": "Templat",
      "blank": "Kosong",
      "steve": "Steve",
      "alex": "Alex"
    },
    "landing": {
      "title": "Editor Skin",
      "subtitle": "Buat, impor, dan edit skin Minecraft",
      "newSkin": "Skin Baru",
      "newSkinDesc": "Mulai dari kanvas kosong atau templat",
      "openLibrary": "Buka dari Pustaka",
      "openLibraryDesc": "Edit skin yang ada di pustaka Anda",
      "importFile": "Impor dari File",
      "importFileDesc": "Impor file PNG sebagai skin baru",
      "recent": "Buka Terbaru",
      "noRecent": "Belum ada skin terbaru. Buat atau impor satu untuk memulai.",
      "justNow": "Baru saja",
      "minutesAgo_one": "{{count}} mnt lalu",
      "minutesAgo_other": "{{count}} mnt lalu",
      "hoursAgo_one": "{{count}} jam lalu",
      "hoursAgo_other": "{{count}} jam lalu",
      "daysAgo_one": "{{count}} hr lalu",
      "daysAgo_other": "{{count}} hr lalu",
      "searchPlaceholder": "Cari skin...",
      "noSkinsInLibrary": "Skin tidak ditemukan"
    },
    "newDialog": {
      "title": "Skin Baru",
      "nameLabel": "Nama Skin",
      "namePlaceholder": "Skin Baru",
      "create": "Buat",
      "blankDesc": "Mulai dari kanvas transparan",
      "steveDesc": "Gunakan templat Steve asli",
      "alexDesc": "Gunakan templat Alex asli"
    },
    "saveAsDialog": {
      "title": "Simpan Sebagai",
      "nameLabel": "Nama Skin Baru",
      "namePlaceholder": "Salinan Skin",
      "save": "Simpan"
    },
    "fileMenu": {
      "label": "Berkas",
      "newSkin": "Skin Baru",
      "openLibrary": "Buka dari Pustaka",
      "importFile": "Impor dari File",
      "openRecent": "Buka Terbaru",
      "save": "Simpan",
      "saveAs": "Simpan Sebagai",
      "saveAsPng": "Simpan sebagai PNG",
      "close": "Tutup"
    }
  }
} satisfies TranslationTree;

export const titlebar = {
  "byosBackingUp": "Mencadangkan {{percent}}%",
  "byosRestoring": "Memulihkan {{percent}}%",
  "byosWorking": "Mencadangkan…"
} satisfies TranslationTree;

export const install = {
  "title": "Pasang",
  "subtitle": "Pasang paket add-on, dunia, dan skin",
  "installing": "Memasang...",
  "installingDesc": "Memeriksa setiap sumber dan hanya memasang konten yang valid",
  "browseFiles": "Telusuri file",
  "browseFolders": "Telusuri folder",
  "dragDropTitle": "Seret & lepas file atau folder add-on",
  "dropFilesHere": "Lepaskan file atau folder di sini!",
  "clickToBrowse": "atau pilih file atau folder di bawah",
  "folderFormat": "map",
  "installedCount_other": "{{count}} target terpasang",
  "filesNeedingAttention_other": "dengan {{count}} file yang perlu diperhatikan",
  "installationFailed": "Pemasangan gagal.",
  "processLog": "Log Proses",
  "detailsShow": "Rincian",
  "detailsHide": "Sembunyikan rincian",
  "kind": {
    "pack": "Paket",
    "bundle": "Bundel",
    "world": "Dunia",
    "java_shader": "Paket shader Java Edition",
    "java_resource_pack": "Paket sumber daya Java Edition",
    "unknown": "Tidak diketahui"
  },
  "action": {
    "installed": "Terpasang",
    "updated": "Diperbarui",
    "downgraded": "Diturunkan",
    "reinstalled": "Dipasang ulang"
  },
  "status": {
    "skipped": "Dilewati",
    "installed": "Terpasang",
    "partial": "Sebagian",
    "failed": "Gagal"
  },
  "dependency": {
    "missingNamed": "{{pack}} memerlukan paket pendamping yang belum terpasang (ID-nya: {{uuid}}). Unduh dari halaman unduhan yang sama lalu pasang.",
    "missing": "Paket terpasang, tetapi satu atau lebih paket pendamping yang diperlukan tidak ditemukan. Periksa halaman unduhan dan pasang semua paket pendamping yang diperlukan.",
    "missingBundle": "Paket yang tersedia sudah terpasang. Bundel ini merujuk ke paket pendamping tambahan yang tidak disertakan, tetapi add-on mungkin tetap berfungsi normal. Jika ada masalah, periksa halaman unduhan asli atau hubungi pembuatnya."
  },
  "issue": {
    "noContent": "Tidak ada paket atau dunia Minecraft: Bedrock Edition di dalamnya: periksa apakah Anda mengunduh versi Bedrock Edition.",
    "copyFailed": "File tidak dapat disalin ke folder game: periksa ruang disk yang tersedia, lalu pasang lagi.",
    "trashFailed": "Terpasang, tetapi file yang diunduh tidak dapat dipindahkan ke tempat sampah: hapus sendiri jika tidak diperlukan lagi.",
    "damaged": "File rusak atau tidak lengkap: unduh lagi.",
    "fileNotFound": "File sudah tidak ada: file dipindahkan atau dihapus. Pilih lagi dari lokasinya sekarang.",
    "unsupportedType": "Jenis file ini tidak dapat dipasang: pilih file .mcpack, .mcaddon, .mcworld, .mctemplate, atau .zip, atau sebuah folder.",
    "unsafePaths": "File ini mencoba menulis di luar foldernya sendiri, jadi tidak dipasang: dapatkan dari sumber tepercaya.",
    "unsafeSourceFolder": "Folder ini berada di dalam folder data game: pilih file atau folder yang diunduh sebagai gantinya.",
    "tooLarge": "File terlalu besar atau berisi terlalu banyak file untuk dipasang dengan aman.",
    "duplicate": "Paket yang sama ada dua kali dalam pemasangan ini: hanya satu salinan yang dipasang.",
    "javaShader": "Ini adalah paket shader Minecraft Java Edition: Bedrock Edition tidak dapat menggunakannya."
  },
  "javaResourcePack": "Ini tampaknya paket sumber daya Minecraft Java Edition. Bedrock Edition tidak dapat memasang paket sumber daya Java.",
  "report": {
    "button": "Laporkan masalah",
    "tooltip": "Kirim manifest add-on ini dan kesalahannya ke pengembang agar dapat diperbaiki. Tidak ada jalur file atau data pribadi yang disertakan.",
    "sending": "Mengirim…",
    "sentShort": "Dilaporkan",
    "sent": "Terima kasih! Laporan Anda telah terkirim.",
    "failed": "Tidak dapat mengirim laporan."
  },
  "section": {
    "installedItems": "Item Terpasang",
    "repairsApplied": "Perbaikan Diterapkan",
    "needsAttention": "Perlu Perhatian"
  },
  "repairs": {
    "extractedPacks_other": "Mengekstrak {{count}} paket dari file ini"
  },
  "icon": {
    "missing": "Paket ini tidak memiliki ikon",
    "suggest": "Kami sudah membuatkannya untuk Anda. Tambahkan agar dapat dipakai di Minecraft.",
    "regenerate": "Buat ulang",
    "save": "Tambahkan ikon",
    "saving": "Menambahkan...",
    "saved": "Ikon ditambahkan ke paket.",
    "saveFailed": "Tidak dapat menambahkan ikon: {{error}}"
  },
  "downgrade": {
    "kept": "Versi lebih baru {{installed}} yang terpasang tetap dipertahankan; versi {{incoming}} tidak dipasang.",
    "keptUnknown": "Versi lebih baru yang terpasang tetap dipertahankan; versi lama tidak dipasang.",
    "title": "Pasang versi lama?",
    "body": "Satu atau lebih file yang dipilih lebih lama daripada yang sudah terpasang.",
    "confirm": "Tetap pasang versi lama?",
    "button": "Pasang Versi Lama",
    "cancelled": "Pemasangan versi add-on yang lebih lama dibatalkan."
  }
} satisfies TranslationTree;

export const marketplace = {
  "subtitle": "Temukan dan unduh kreasi komunitas",
  "searchPlaceholder": "Cari proyek...",
  "sortLabel": "Urutkan proyek",
  "categoryLabel": "Kategori proyek",
  "sort": {
    "updated": "Baru diperbarui",
    "newest": "Terbaru",
    "popular": "Terpopuler",
    "random": "Acak"
  },
  "filters": {
    "all": "Semua Proyek",
    "addon": "Pengaya",
    "texture": "Paket Tekstur",
    "world": "Dunia / Templat",
    "script": "Skrip / Utilitas",
    "skin": "Paket Skin"
  },
  "category": {
    "addon": "Pengaya",
    "texture": "Paket tekstur",
    "world": "Dunia/Peta",
    "script": "Skrip",
    "skin": "Skin"
  },
  "by": "oleh",
  "connectionError": "Gagal terhubung ke marketplace daring.",
  "connectionErrorDesc": "Layanan marketplace tidak dapat dijangkau. Periksa koneksi jaringan Anda lalu coba lagi.",
  "noProjects": "Tidak ada proyek ditemukan",
  "noProjectsHint": "Coba ubah filter atau kata pencarian.",
  "showingRange": "Menampilkan {{first}}–{{last}} dari {{total}} proyek",
  "backToBrowse": "Kembali ke Jelajah",
  "getPack": "Dapatkan Paket",
  "tabs": {
    "description": "Deskripsi",
    "gallery": "Galeri & Media"
  },
  "noScreenshots": "Tidak ada tangkapan layar",
  "previousScreenshot": "Tangkapan sebelumnya",
  "nextScreenshot": "Tangkapan berikutnya",
  "projectInfo": "Info Proyek",
  "version": "Versi",
  "updated": "Diperbarui",
  "installs": "Pemasangan",
  "status": "Keadaan",
  "verified": "Terverifikasi",
  "getContent": "Dapatkan Konten",
  "downloadCurseforge": "Unduh dari CurseForge",
  "downloadMcpedl": "Unduh dari MCPEDL",
  "wiki": "Wiki / Dokumentasi",
  "sourceCode": "Kode Sumber",
  "loading": "Memuat proyek...",
  "loadingDetails": "Memuat detail proyek...",
  "noDownloadLink": "Proyek ini tidak memiliki halaman CurseForge untuk diunduh.",
  "noProjectsYet": "Marketplace belum memiliki proyek untuk ditampilkan."
} satisfies TranslationTree;

export const auth = {
  "createAccount": "Buat akun Anda",
  "welcomeBack": "Selamat datang kembali",
  "signupSubtitle": "Bergabunglah dengan Tessaline untuk menyinkronkan profil dan pengaturan Anda.",
  "signinSubtitle": "Masuk untuk mengakses profil dan pengaturan yang tersimpan.",
  "createAccountTab": "Buat akun",
  "signInTab": "Masuk",
  "signUpWithGoogle": "Daftar dengan Google",
  "signUpWithXbox": "Daftar dengan Xbox",
  "signInWithGoogle": "Masuk dengan Google",
  "signInWithXbox": "Masuk dengan Xbox",
  "googleSignInBrowserOpened": "Jendela browser terbuka untuk masuk dengan Google. Selesaikan proses masuk di sana, lalu kembali ke sini.",
  "googleSignInFailed": "Gagal memulai masuk dengan Google.",
  "xboxSignInBrowserOpened": "Jendela browser terbuka untuk masuk dengan Xbox. Selesaikan proses masuk di sana, lalu kembali ke sini.",
  "xboxSignInFailed": "Gagal memulai masuk dengan Xbox.",
  "or": "atau",
  "passwordHint": "Gunakan minimal 8 karakter dengan satu huruf dan satu angka.",
  "usernameHint": "3-24 karakter: huruf, angka, _, -",
  "checkingUsername": "Memeriksa ketersediaan nama pengguna...",
  "checkingError": "Gagal memeriksa nama pengguna. Silakan coba lagi.",
  "usernameAvailable": "Nama pengguna tersedia.",
  "usernameTaken": "Nama pengguna itu sudah dipakai.",
  "accountCreated": "Akun dibuat",
  "verificationSent": "Kami mengirim email verifikasi ke {{email}}. Anda dapat memverifikasi dengan memasukkan kode 6 digit di bawah atau dengan mengklik tautan di email.",
  "verificationOptions": "Pilih salah satu opsi di bawah untuk memverifikasi akun Anda.",
  "verificationCodeLabel": "Kode verifikasi 6 digit",
  "verificationCodeHint": "Masukkan kode dari email verifikasi Anda.",
  "invalidVerificationCode": "Kode verifikasi harus tepat 6 digit.",
  "noPendingVerification": "Tidak ada email verifikasi yang tertunda. Silakan buat akun Anda lagi.",
  "enterVerificationCode": "Masukkan kode verifikasi 6 digit dari email Anda.",
  "preferEmailLink": "Lebih suka memakai tautan email? Klik tautan di kotak masuk, lalu lanjutkan di sini.",
  "checkEmailTitle": "Periksa email Anda",
  "checkEmailLinkSent": "Kami mengirim tautan verifikasi ke {{email}}. Buka tautan itu, lalu kembali ke sini untuk menyelesaikan proses masuk.",
  "checkEmailLinkSentNoAddress": "Kami mengirim tautan verifikasi ke email Anda. Buka tautan itu, lalu kembali ke sini untuk menyelesaikan proses masuk.",
  "checkEmailAutoHint": "Tessaline memeriksa lagi saat Anda kembali ke jendela ini. Tidak menemukan emailnya? Lihat folder spam.",
  "forgotPassword": "Lupa kata sandi?",
  "forgotDesc": "Masukkan email Anda dan kami akan mengirim tautan untuk mengatur ulang kata sandi.",
  "resetLinkSent": "Jika ada akun yang memakai {{email}}, kami telah mengirim tautan untuk memilih kata sandi baru. Buka tautan itu, atur kata sandi baru, lalu masuk di sini.",
  "forgotCodeDesc": "Kode verifikasi telah dikirim ke email Anda. Masukkan di bawah bersama kata sandi baru Anda.",
  "usernameEditHint": "Klik Edit untuk mengubah nama pengguna.",
  "usernameUnchanged": "Nama pengguna tidak berubah.",
  "passwordMustBeDifferent": "Kata sandi baru harus berbeda dari kata sandi saat ini.",
  "checkInbox": "Periksa kotak masuk untuk kode autentikasi ulang.",
  "verifyEmailBanner": "Harap verifikasi alamat email Anda untuk membuka semua fitur.",
  "googleConnectedAs": "Terhubung sebagai {{email}}",
  "googleConnected": "Akun Google terhubung",
  "googleNotConnected": "Tidak terhubung",
  "connectGoogle": "Hubungkan Google",
  "googleConnectBrowserOpened": "Jendela browser terbuka untuk menghubungkan Google. Selesaikan prosesnya di sana, lalu kembali ke sini.",
  "googleConnectFailed": "Gagal memulai penautan akun Google.",
  "xboxConnectedAs": "Terhubung sebagai {{email}}",
  "xboxConnected": "Akun Xbox terhubung",
  "xboxNotConnected": "Tidak terhubung",
  "connectXbox": "Hubungkan Xbox",
  "xboxConnectBrowserOpened": "Jendela browser terbuka untuk menghubungkan Xbox. Selesaikan prosesnya di sana, lalu kembali ke sini.",
  "xboxConnectFailed": "Gagal memulai penautan akun Xbox."
} satisfies TranslationTree;

export const avatar = {
  "formatHint": "PNG, JPG, JPEG, WEBP · maks. 2 MB · dipotong dan diubah ukurannya menjadi 512×512",
  "uploadCustom": "Unggah avatar kustom",
  "customAvatarAlt": "Avatar kustom",
  "custom": "Kustom",
  "avatarAlt": "Foto profil"
} satisfies TranslationTree;

export const section = {
  "profile": "Profil",
  "security": "Keamanan",
  "avatar": "Foto profil",
  "avatarDesc": "Gunakan avatar bawaan atau unggah gambar profil Anda sendiri",
  "identity": "Identitas",
  "privacy": "Privasi",
  "changePassword": "Ubah kata sandi",
  "changePasswordDesc": "Masukkan kata sandi saat ini, pilih yang baru, lalu verifikasi dengan kode dari email",
  "accountEmail": "Email akun",
  "accountEmailDesc": "Alamat email yang tertaut ke akun ini",
  "googleAccount": "Akun Google",
  "googleAccountDesc": "Tautkan akun Google untuk masuk lebih cepat",
  "xboxAccount": "Akun Xbox",
  "xboxAccountDesc": "Tautkan akun Xbox untuk masuk lebih cepat"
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
