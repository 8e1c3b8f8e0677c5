// The publisher's pages that the interface links to.
const SITE = 'https://tessaline.app';

// An address from an account profile shown as a picture only when it is https; anything else
// ("javascript:", "data:", plain text) is no picture.
export function httpsUrlOrNull(url: string | null | undefined): string | null {
  if (!url) return null;
  try {
    return new URL(url).protocol === 'https:' ? url : null;
  } catch {
    return null;
  }
}

export const LINKS = {
  website: SITE,
  changelog: `${SITE}/changelog`,
  discordInvite: `${SITE}/community`,
  donate: `${SITE}/support`,
  privacyPolicy: `${SITE}/privacy`,
  terms: `${SITE}/terms`,
} as const;
