// The publisher's pages that the interface links to.
const SITE = 'https://tessaline.app';

export const LINKS = {
  website: SITE,
  changelog: `${SITE}/changelog`,
  discordInvite: `${SITE}/community`,
  donate: `${SITE}/support`,
  privacyPolicy: `${SITE}/privacy`,
  terms: `${SITE}/terms`,
} as const;
