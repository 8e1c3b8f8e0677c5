// Translation key of a cloud storage provider's display name.
export function providerDisplayNameKey(provider: string | null | undefined): string {
  if (provider === 'dropbox') return 'settings.cloud.byos.provider.dropbox';
  if (provider === 'onedrive') return 'provider.oneDrive';
  return 'settings.cloud.byos.provider.googleDrive';
}
