// The publisher's pages that the interface links to.
const SITE = 'https://tessaline.app';

// An address from an account profile shown as a picture only when it is https (or plain http to
// this machine, where nothing crosses a network); anything else ("javascript:", "data:", plain
// text) is no picture.
export function httpsUrlOrNull(url: string | null | undefined): string | null {
  if (!url) return null;
  try {
    const parsed = new URL(url);
    if (parsed.protocol === 'https:') return url;
    const loopback = ['127.0.0.1', 'localhost', '[::1]'].includes(parsed.hostname);
    return parsed.protocol === 'http:' && loopback ? url : null;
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
