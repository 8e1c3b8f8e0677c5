import { useTranslation } from 'react-i18next';

import { EmptyState } from '../components/EmptyState';

// Shown by a page whose module has no content yet.
export function PageNotBuilt({ titleKey }: { titleKey: string }) {
  const { t } = useTranslation();
  return (
    <div className="page-not-built">
      <EmptyState type="generic" title={t('page.notBuiltTitle', { page: t(titleKey) })} description={t('page.notBuiltDesc')} />
    </div>
  );
}
